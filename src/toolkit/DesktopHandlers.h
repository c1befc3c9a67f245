#pragma once

namespace kvx {

// Routes the program's message boxes to Qt message boxes and its shell requests
// to the desktop's handlers. Needs a QApplication.
void InstallDesktopHandlers();

} // namespace kvx
