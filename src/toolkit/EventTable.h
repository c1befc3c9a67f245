#pragma once

// Events of a dialog and the per-class table that binds them to member functions:
// each entry names an event kind, a control, command, timer or message id (or a
// range of them) and the handler. The first matching entry handles the event.

#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

namespace kvx {

class Menu;

enum class EventKind {
    Command,         // push button, check box, owner-drawn button, menu item
    Tap,             // a static control that reports taps
    EditChange,      // the text of an edit control changed
    SelectionChange, // the user picked another entry of a list
    ItemChange,      // a row of a list view changed (check box, selection); value: the row
    Scroll,          // a scroll bar request; code: ScrollRequest, value: thumb position
    Timer,           // id: the timer
    MenuPopup,       // a popup is about to open; popup and value: its position in its parent
    Message,         // a message posted to the dialog; id: the message
};

enum class ScrollRequest {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbTrack,    // the thumb is being dragged; value: where it is
    ThumbPosition, // the thumb was released; value: where it is
    Top,
    Bottom,
    EndScroll,
};

struct Event {
    EventKind kind = EventKind::Command;
    int id = 0;
    int value = 0;
    ScrollRequest scroll = ScrollRequest::EndScroll;
    Menu* popup = nullptr;
};

template <class D> struct EventEntry {
    using Plain = void (D::*)();
    using WithId = void (D::*)(int id);
    using WithEvent = void (D::*)(const Event& event);

    EventKind kind;
    int first;
    int last;
    std::variant<Plain, WithId, WithEvent> handler;
};

template <class D> class EventTable {
public:
    EventTable(std::initializer_list<EventEntry<D>> entries) : entries_(entries) {}

    bool Dispatch(D& target, const Event& event) const {
        for (const EventEntry<D>& entry : entries_) {
            if (entry.kind != event.kind || event.id < entry.first || event.id > entry.last)
                continue;
            std::visit(
                [&](auto handler) {
                    using Handler = decltype(handler);
                    if constexpr (std::is_same_v<Handler, typename EventEntry<D>::Plain>)
                        (target.*handler)();
                    else if constexpr (std::is_same_v<Handler, typename EventEntry<D>::WithId>)
                        (target.*handler)(event.id);
                    else
                        (target.*handler)(event);
                },
                entry.handler);
            return true;
        }
        return false;
    }

private:
    std::vector<EventEntry<D>> entries_;
};

// Entries, one helper per kind; ids of a popup are not looked at. Inside a dialog
// whose own handler bears the same name (OnTimer, OnScroll), qualify the helper:
// kvx::OnTimer(3014, &CMyDlg::OnTimer).
template <class D, class H>
EventEntry<D> OnEvent(EventKind kind, int first, int last, H D::*handler) {
    return EventEntry<D>{kind, first, last, handler};
}
template <class D, class H> EventEntry<D> OnCommand(int id, H D::*handler) {
    return OnEvent(EventKind::Command, id, id, handler);
}
template <class D, class H> EventEntry<D> OnCommandRange(int first, int last, H D::*handler) {
    return OnEvent(EventKind::Command, first, last, handler);
}
template <class D, class H> EventEntry<D> OnTap(int id, H D::*handler) {
    return OnEvent(EventKind::Tap, id, id, handler);
}
template <class D, class H> EventEntry<D> OnEditChange(int id, H D::*handler) {
    return OnEvent(EventKind::EditChange, id, id, handler);
}
template <class D, class H> EventEntry<D> OnSelectionChange(int id, H D::*handler) {
    return OnEvent(EventKind::SelectionChange, id, id, handler);
}
template <class D, class H> EventEntry<D> OnItemChange(int id, H D::*handler) {
    return OnEvent(EventKind::ItemChange, id, id, handler);
}
template <class D, class H> EventEntry<D> OnScroll(int id, H D::*handler) {
    return OnEvent(EventKind::Scroll, id, id, handler);
}
template <class D, class H> EventEntry<D> OnTimer(int id, H D::*handler) {
    return OnEvent(EventKind::Timer, id, id, handler);
}
template <class D, class H> EventEntry<D> OnMenuPopup(H D::*handler) {
    return OnEvent(EventKind::MenuPopup, 0, 0, handler);
}
template <class D, class H> EventEntry<D> OnMessage(int id, H D::*handler) {
    return OnEvent(EventKind::Message, id, id, handler);
}

} // namespace kvx
