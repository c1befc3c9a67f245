#pragma once

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <deque>
#include <vector>

namespace kvx::test {

// Answers the program's message boxes from a script and records them. While it
// lives, a box beyond the script fails the test instead of blocking it.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void SetNextAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    const std::vector<MessageRequest>& Shown() const { return shown_; }

private:
    std::deque<MessageAnswer> answers_;
    std::vector<MessageRequest> shown_;
    MessageBoxHandler previous_;
};

// Records the program's shell requests and answers them with a fixed result.
class ShellRecorder {
public:
    explicit ShellRecorder(bool result = true);
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    const std::vector<ShellRequest>& Requests() const { return requests_; }

private:
    bool result_;
    std::vector<ShellRequest> requests_;
    ShellHandler previous_;
};

// Installed by the test main: any message box or shell request that no test
// scripted fails the running test.
void InstallUnexpectedDialogGuards();

} // namespace kvx::test
