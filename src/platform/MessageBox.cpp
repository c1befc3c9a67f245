#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <cstdio>
#include <utility>

namespace kvx {

namespace {

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

MessageAnswer ShowMessageBox(const MessageRequest& request) {
    if (auto& handler = CurrentHandler())
        return handler(request);
    std::fprintf(stderr, "%s: %s\n", ToUtf8(request.caption).c_str(), ToUtf8(request.text).c_str());
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

} // namespace kvx
