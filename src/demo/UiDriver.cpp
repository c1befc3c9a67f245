#include "demo/UiDriver.h"

#include "toolkit/DeviceScreen.h"
#include "toolkit/Dialog.h"
#include "toolkit/DropDownList.h"
#include "toolkit/EditControl.h"
#include "toolkit/ListBox.h"
#include "toolkit/ListView.h"
#include "toolkit/MenuBarWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace kvx {

namespace {

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

bool TapControl(Dialog& dialog, int id) {
    QWidget* widget = dialog.Control(id);
    if (!widget)
        return false;
    if (widget->rect().isEmpty()) {
        // Not laid out yet: a click is all that can be had.
        if (auto* button = dynamic_cast<QAbstractButton*>(widget))
            button->click();
        return true;
    }
    const QPoint centre = widget->rect().center();
    SendMouse(*widget, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(*widget, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    return true;
}

bool TypeText(Dialog& dialog, int id, std::u16string_view text) {
    auto* edit = dynamic_cast<EditControl*>(dialog.Control(id));
    if (!edit)
        return false;
    for (char16_t character : text)
        edit->TypeCharacter(character);
    return true;
}

bool PickEntry(Dialog& dialog, int id, int position) {
    QWidget* widget = dialog.Control(id);
    if (auto* list = dynamic_cast<DropDownList*>(widget)) {
        list->PickEntry(position);
        return position >= 0 && position < list->EntryCount();
    }
    if (auto* list = dynamic_cast<ListBox*>(widget)) {
        list->PickEntry(position);
        return position >= 0 && position < list->EntryCount();
    }
    if (auto* list = dynamic_cast<ListView*>(widget))
        return list->SelectRow(position) && position >= 0;
    return false;
}

MenuPopupPanel* OpenMenuPopup(int index) {
    return DeviceScreen::Instance().GetMenuBarWidget().OpenPopup(index);
}

bool ChooseMenuItem(int popupIndex, int itemPosition) {
    MenuPopupPanel* panel = OpenMenuPopup(popupIndex);
    if (!panel)
        return false;
    panel->ActivateItem(itemPosition);
    return true;
}

void ResizeScreen(int width, int height) {
    DeviceScreen::Instance().ResizeScreen(QSize(width, height));
}

ModalScript::ModalScript() {
    previous_ = SetModalHook([this](Dialog& dialog) {
        if (actions_.empty()) {
            ++unscripted_;
        } else {
            auto action = std::move(actions_.front());
            actions_.pop_front();
            action(dialog);
        }
        if (dialog.IsRunning() && !dialog.HasEnded())
            dialog.SendCommand(kIdCancel);
        if (dialog.IsRunning() && !dialog.HasEnded())
            dialog.EndDialog(kIdCancel);
    });
}

ModalScript::~ModalScript() {
    SetModalHook(std::move(previous_));
}

} // namespace kvx
