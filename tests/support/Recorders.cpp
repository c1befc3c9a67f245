#include "support/Recorders.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace kvx::test {

MessageBoxScript::MessageBoxScript() {
    previous_ = SetMessageBoxHandler([this](const MessageRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) {
            ADD_FAILURE() << "message box beyond the script: " << ToUtf8(request.text);
            return request.buttons == MessageButtons::Ok      ? MessageAnswer::Ok
                   : request.buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                              : MessageAnswer::Cancel;
        }
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

MessageBoxScript::~MessageBoxScript() {
    SetMessageBoxHandler(std::move(previous_));
}

ShellRecorder::ShellRecorder(bool result) : result_(result) {
    previous_ = SetShellHandler([this](const ShellRequest& request) {
        requests_.push_back(request);
        return result_;
    });
}

ShellRecorder::~ShellRecorder() {
    SetShellHandler(std::move(previous_));
}

void InstallUnexpectedDialogGuards() {
    SetMessageBoxHandler([](const MessageRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << ToUtf8(request.text);
        return MessageAnswer::Cancel;
    });
    SetShellHandler([](const ShellRequest& request) {
        ADD_FAILURE() << "unexpected shell request: " << ToUtf8(request.target);
        return false;
    });
}

} // namespace kvx::test
