/*
 * Keeps one process-wide shell handler in a function-local static; RunShellRequest calls it when
 * one is set, and SetShellHandler swaps in a new one and returns the old.
 */
#include "platform/Shell.h"

#include <utility>

namespace kvx {

namespace {

ShellHandler& CurrentHandler() {
    static ShellHandler handler;
    return handler;
}

} // namespace

bool RunShellRequest(const ShellRequest& request) {
    auto& handler = CurrentHandler();
    return handler ? handler(request) : false;
}

ShellHandler SetShellHandler(ShellHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

} // namespace kvx
