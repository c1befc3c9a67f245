#pragma once

// Work that would freeze the window (a download) runs on a thread of its own
// while the window's thread waits for it in a nested event loop: the window
// still repaints and its timers run, so the desktop never takes the program for
// hung, but the user cannot act until the work ends, as with any modal wait.

#include <filesystem>
#include <functional>
#include <string>

namespace kvx {

// Runs work on a worker thread and returns when it has ended. Meanwhile the
// calling thread handles its events, except the user's input, which is dropped.
// Without an application object (a program without Qt's event loop) the work
// runs on the calling thread. The work must not touch widgets.
void RunWhileWaiting(const std::function<void()>& work);

// DownloadToCacheFile with its default limits, run while waiting.
bool DownloadWhileWaiting(const std::string& url, std::filesystem::path& cacheFile);

} // namespace kvx
