#pragma once

// The interface of the download module: the one piece of the program that
// links libcurl. It is loaded only when a download begins, so that a start of
// the program, which downloads nothing, maps none of libcurl's libraries.

#include <cstddef>

extern "C" {

// What the module exports under kKvxDownloadExport: downloads an http or https
// address into the open file descriptor. 0 on success; anything else is a
// failure, one of KvxDownloadResult. `stopRequested` (may be null) is asked
// while the transfer runs, at least about once a second; when it returns
// non-zero the transfer ends at once as kKvxDownloadCancelled.
using KvxDownloadFunction = int (*)(const char* url, long connectSeconds, long totalSeconds,
                                    size_t maxBytes, int fd, int (*stopRequested)(void));

enum KvxDownloadResult {
    kKvxDownloadDone = 0,
    kKvxDownloadNoSession = 1,    // libcurl could not start
    kKvxDownloadNoConnection = 2, // no name, no route, refused, timed out, broken off
    kKvxDownloadBadAnswer = 3,    // a status of 400 or above, a body over the limit,
                                  // a redirection to another scheme
    kKvxDownloadCancelled = 4,
    kKvxDownloadNotStored = 5, // the file refused the body (a full disk)
};
}

namespace kvx {
inline constexpr const char* kKvxDownloadExport = "KvxDownloadToFile";
// The helper module modules/download.so, out of the way of the language modules
// beside the program.
inline constexpr const char* kDownloadModule = "download";
} // namespace kvx
