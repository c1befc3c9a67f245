#pragma once

// Drives dialogs the way a user does, through the same controls and events: tap a
// control, type into an edit, pick a list entry, open a menu popup, turn the
// screen. Tests use it; so does the screenshot tool.

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

namespace kvx {

class Dialog;
class MenuPopupPanel;

// A press and release of the stylus in the middle of the control (buttons click,
// check boxes toggle, statics that report taps report one). False when the dialog
// has no such control.
bool TapControl(Dialog& dialog, int id);

// Each character as if typed on the edit (8 is a backspace).
bool TypeText(Dialog& dialog, int id, std::u16string_view text);

// The user picks an entry of a drop-down list, a list box or a list view.
bool PickEntry(Dialog& dialog, int id, int position);

// Opens a popup of the top dialog's menu bar by its position in the bar.
MenuPopupPanel* OpenMenuPopup(int index);
// Opens the popup, then taps its item; false when either is missing.
bool ChooseMenuItem(int popupIndex, int itemPosition);

void ResizeScreen(int width, int height);

// Scripts the modal dialogs that open while it lives: each one, as soon as its
// loop runs, gets the next action; a dialog still open after its action (or with
// no action left) is cancelled through its Cancel, and ended if it refuses, so
// that nothing ever waits for a user.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(std::function<void(Dialog&)> action) { actions_.push_back(std::move(action)); }
    // Dialogs that found no action waiting.
    int Unscripted() const { return unscripted_; }

private:
    std::deque<std::function<void(Dialog&)>> actions_;
    int unscripted_ = 0;
    std::function<void(Dialog&)> previous_;
};

} // namespace kvx
