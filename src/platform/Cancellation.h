#pragma once

// Work that the user may give up while it runs on a thread of its own (an
// update of the rates under its Cancel button). The pieces it runs through, a
// download and a wait for the settings store, take no token of their own: they
// ask the thread they run on whether its work has been given up, and stop.

#include <stop_token>

namespace kvx {

// Makes `stop` the token of the calling thread while the scope lasts; the scope
// it replaces comes back when it ends.
class CancellationScope {
public:
    explicit CancellationScope(std::stop_token stop);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    std::stop_token previous_;
};

// Whether the work of the calling thread's innermost scope has been given up;
// false outside any scope.
bool CancellationRequested();

} // namespace kvx
