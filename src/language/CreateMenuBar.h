#pragma once

// A dialog's menu bar, built from a menu resource of the language module.

#include "platform/ModuleResources.h"

#include <cstdint>

namespace kvx {

class Dialog;

// The id names a menu resource (always set), and the input-panel button is hidden
// (the grid window; there is no input panel on the desktop, so it changes nothing).
inline constexpr uint32_t kMenuBarFromMenuResource = 0x10;
inline constexpr uint32_t kMenuBarHideInputPanel = 0x04;

// False when no module is loaded or it has no such menu: the dialog then goes on
// without a menu bar.
bool CreateMenuBar(Dialog& dialog, uint32_t flags, uint16_t menuId);
bool CreateMenuBar(Dialog& dialog, uint32_t flags, const KvxMenuResource* menu);

} // namespace kvx
