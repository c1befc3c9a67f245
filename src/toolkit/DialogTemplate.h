#pragma once

// Dialog templates are data: the dialog's size in dialog units, its caption and
// font, and for each control its id, kind, style, text and rectangle. The device
// screen maps dialog units to pixels and creates the controls from these records;
// a dialog re-lays itself out by moving its controls to another template's
// rectangles.

#include <cstdint>
#include <span>

namespace kvx {

// The face that stands for the desktop's own dialog font, and its size.
inline constexpr const char16_t* kDialogFont = u"MS Shell Dlg";
inline constexpr uint16_t kDialogFontPoints = 8;

enum class ControlKind : uint8_t {
    Static,
    Edit,
    PushButton,
    CheckBox,
    OwnerDrawButton,
    DropDownList,
    ListBox,
    ListView,
    ScrollBar,
    Icon,
};

// Style bits; each kind looks only at the bits that mean something for it.
enum ControlStyle : uint32_t {
    StyleNone = 0,
    StyleCentre = 1u << 0,     // static, edit: centred text
    StyleRight = 1u << 1,      // static, edit: right-aligned text
    StyleNotify = 1u << 2,     // static: reports taps; list box: reports selection changes
    StyleMultiLine = 1u << 3,  // edit: several lines; Enter inserts a line break
    StyleSorted = 1u << 4,     // drop-down list, list box, list view: kept in text order
    StyleVScroll = 1u << 5,    // vertical scroll bar when the content needs it
    StyleHScroll = 1u << 6,    // horizontal scroll bar when the content needs it
    StyleBorder = 1u << 7,     // edit, list box, static: a thin frame
    StyleReadOnly = 1u << 8,   // edit
    StyleCheckBoxes = 1u << 9, // list view: a check box per row
    StyleVertical = 1u << 10,  // scroll bar: vertical (horizontal otherwise)
    StyleHidden = 1u << 11,    // created hidden
    StyleDisabled = 1u << 12,  // created disabled
    StyleDefault = 1u << 13,   // push button: the default button
    StyleNoWrap = 1u << 14,    // static: one line, no word wrap
};

struct ControlTemplate {
    uint16_t id;
    ControlKind kind;
    uint32_t style;
    const char16_t* text; // the template's text: usually the id of a language text
    int16_t x, y, cx, cy; // dialog units
};

struct DialogTemplate {
    uint16_t id;
    int16_t cx, cy; // dialog units
    const char16_t* caption;
    const char16_t* fontFace;
    uint16_t fontPoints;
    std::span<const ControlTemplate> controls;

    const ControlTemplate* FindControl(uint16_t controlId) const {
        for (const ControlTemplate& control : controls)
            if (control.id == controlId)
                return &control;
        return nullptr;
    }
};

} // namespace kvx
