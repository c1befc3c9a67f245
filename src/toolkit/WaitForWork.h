#pragma once

// Work that would freeze the window (a download) runs on a thread of its own
// while the window's thread waits for it in a nested event loop: the window
// still repaints and its timers run, so the desktop never takes the program for
// hung, but the user cannot act until the work ends, as with any modal wait.

#include "platform/Download.h"
#include "platform/Expected.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

class QWidget;

namespace kvx {

// Runs work on a worker thread and returns when it has ended. Meanwhile the
// calling thread handles its events, except the user's input, which is dropped.
// Without an application object (a program without Qt's event loop) the work
// runs on the calling thread, and so it does on any thread but the
// application's: work that already runs off the window's thread just runs. The
// work must not touch widgets.
void RunWhileWaiting(const std::function<void()>& work);

// The same for work that the user may give up: Escape, or a click on
// `cancelButton` (when given), requests the stop of `work`'s token, which is
// also the token of the worker thread's CancellationScope, so that a download or
// a wait for the settings store in it ends at once. The wait lasts until the
// work returns. True when the user gave it up.
bool RunWhileWaiting(const std::function<void(std::stop_token)>& work, QWidget* cancelButton);

// DownloadToCacheFile with its default limits, run while waiting.
Expected<std::filesystem::path, DownloadFailure> DownloadWhileWaiting(const std::string& url);

} // namespace kvx
