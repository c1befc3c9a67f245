#pragma once

#include <functional>
#include <string>

namespace kvx {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::u16string text;
    std::u16string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageBoxHandler = std::function<MessageAnswer(const MessageRequest&)>;

// Every message box of the program goes through this one function. The UI layer
// installs a handler that shows a window-modal box over the device screen; tests
// install one that records the request and answers from a script, so that no test
// ever blocks on a modal box. Without a handler the box is written to stderr and
// answered with the first button (Ok or Yes).
MessageAnswer ShowMessageBox(const MessageRequest& request);

// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace kvx
