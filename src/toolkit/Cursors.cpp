#include "toolkit/Cursors.h"

#include <QApplication>
#include <QCursor>

namespace kvx {

namespace {

bool g_waiting = false;

} // namespace

void ShowWaitCursor() {
    // Setting the cursor twice is one wait, as on the device: one arrow ends it.
    if (g_waiting)
        return;
    g_waiting = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void RestoreArrowCursor() {
    if (!g_waiting)
        return;
    g_waiting = false;
    QApplication::restoreOverrideCursor();
}

bool IsWaitCursorShown() {
    return g_waiting;
}

} // namespace kvx
