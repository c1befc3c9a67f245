#pragma once

// The interface of the download module: the one piece of the program that
// links libcurl. It is loaded only when a download begins, so that a start of
// the program, which downloads nothing, maps none of libcurl's libraries.

#include <cstddef>

extern "C" {

// What the module exports under kKvxDownloadExport: downloads an http or https
// address into the open file descriptor. 0 on success; anything else is a
// failure (status >= 400, timeout, refused connection, redirection to another
// scheme, body over maxBytes).
using KvxDownloadFunction = int (*)(const char* url, long connectSeconds, long totalSeconds,
                                    size_t maxBytes, int fd);
}

namespace kvx {
inline constexpr const char* kKvxDownloadExport = "KvxDownloadToFile";
// The helper module modules/download.so, out of the way of the language modules
// beside the program.
inline constexpr const char* kDownloadModule = "download";
} // namespace kvx
