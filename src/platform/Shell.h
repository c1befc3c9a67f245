#pragma once

#include <functional>
#include <string>

namespace kvx {

// A request to the desktop: open a target (a file, a web address, a "mailto:"
// address) with its default handler, or open an address in the web browser
// itself (the help page, whose "#anchor" a file handler would drop).
struct ShellRequest {
    enum class Kind { OpenTarget, OpenInBrowser };
    Kind kind = Kind::OpenTarget;
    std::u16string target;
};

using ShellHandler = std::function<bool(const ShellRequest&)>;

// Goes through the installed handler (the desktop's handlers in the program, a
// recorder in tests); without one nothing is opened and the result is false.
bool RunShellRequest(const ShellRequest& request);
ShellHandler SetShellHandler(ShellHandler handler);

} // namespace kvx
