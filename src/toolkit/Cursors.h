#pragma once

// The wait cursor shown while the program blocks its only thread (downloads, rate
// application), and the arrow it goes back to.

namespace kvx {

void ShowWaitCursor();
void RestoreArrowCursor();
bool IsWaitCursorShown();

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor() { ShowWaitCursor(); }
    ~WaitCursor() { RestoreArrowCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kvx
