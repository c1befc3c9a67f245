#include "language/LanguagePickerTemplate.h"

#include "platform/ProgramInfo.h"

#include <array>

namespace kvx {

namespace {

using K = ControlKind;

// The header and footer of the selected language, the scroll bar, and five slots
// of owner-drawn buttons stacked between them, each showing one language's banner.
constexpr std::array kLanguagePicker{
    ControlTemplate{LanguagePickerIds::kHeader, K::Static, StyleCentre, u"", 0, 0, 159, 24},
    ControlTemplate{LanguagePickerIds::kScrollBar, K::ScrollBar, StyleVertical | StyleHidden, u"",
                    142, 24, 10, 66},
    ControlTemplate{LanguagePickerIds::kFirstSlot, K::OwnerDrawButton, StyleHidden, u"", 18, 25,
                    120, 12},
    ControlTemplate{LanguagePickerIds::kFirstSlot + 1, K::OwnerDrawButton, StyleHidden, u"", 18, 38,
                    120, 12},
    ControlTemplate{LanguagePickerIds::kFirstSlot + 2, K::OwnerDrawButton, StyleHidden, u"", 18, 51,
                    120, 12},
    ControlTemplate{LanguagePickerIds::kFirstSlot + 3, K::OwnerDrawButton, StyleHidden, u"", 18, 64,
                    120, 12},
    ControlTemplate{LanguagePickerIds::kFirstSlot + 4, K::OwnerDrawButton, StyleHidden, u"", 18, 77,
                    120, 12},
    ControlTemplate{LanguagePickerIds::kFooter, K::Static, StyleCentre, u"", 0, 91, 160, 23},
};

constexpr std::array kTemplates{
    DialogTemplate{LanguagePickerIds::kTemplate, 160, 114, kProgramName.data(), kDialogFont,
                   kDialogFontPoints, kLanguagePicker},
};

} // namespace

std::span<const DialogTemplate> LanguagePickerTemplates() {
    return kTemplates;
}

} // namespace kvx
