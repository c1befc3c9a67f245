#include "language/CreateMenuBar.h"

#include "language/LanguageModule.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menu.h"

namespace kvx {

bool CreateMenuBar(Dialog& dialog, uint32_t, const KvxMenuResource* menu) {
    if (!menu)
        return false;
    dialog.SetMenuBar(Menu::FromResource(*menu));
    return true;
}

bool CreateMenuBar(Dialog& dialog, uint32_t flags, uint16_t menuId) {
    const Module* module = Language().GetModule();
    return CreateMenuBar(dialog, flags | kMenuBarFromMenuResource,
                         module ? module->LoadMenu(menuId) : nullptr);
}

} // namespace kvx
