#pragma once

// What a chosen search result does outside the service: its text copied to the
// desktop's clipboard, or the window opened on its request.

#include <QString>

namespace kvx {

// The argument that makes the service's program the owner of one copied text.
inline constexpr const char* kClipboardOwnerArgument = "--copy";

// Hands the text to the clipboard from a program without a window. On Wayland
// only a program with a focused surface may set the selection, so wl-copy
// (wl-clipboard) does it where it is installed; else a process of this program,
// `ownerProgram --copy TEXT`, owns the X11 clipboard (XWayland's, which the
// compositor shares with Wayland programs) until another program takes it.
// False when neither can run: no wl-copy and no X display.
bool CopyToClipboard(const QString& text, const QString& ownerProgram);

// The owner's run: sets the clipboard and returns when another program has taken
// it. Needs a display.
int RunClipboardOwner(int argc, char** argv);

// Starts the window program of the folder on the request, as `--convert` takes
// it; a window already running takes it over.
bool OpenWindowOnRequest(const QString& windowProgram, const QString& request);

} // namespace kvx
