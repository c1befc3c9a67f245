#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvx {

// What a download may take. Every file the program downloads is a few kilobytes:
// a body beyond maxBytes is no such file (a portal's page, a wrong address) and
// is cut off as a failure.
struct DownloadLimits {
    long connectSeconds = 10;
    long totalSeconds = 30;
    size_t maxBytes = size_t{1} << 20;
};

// Downloads an http or https address into the user's cache folder (created when
// needed), synchronously, into a file named after the address's last path
// component. An HTTP status of 400 or above, a refused or failed connection, a
// timeout, a redirection to another scheme and a body over the limit are
// failures. The file is written under a temporary name and renamed only when
// complete, so a failed download never replaces a good copy with part of a file.
// cacheFile is set on success only.
bool DownloadToCacheFile(const std::string& url, std::filesystem::path& cacheFile,
                         const DownloadLimits& limits = {});

// The name a download of url gets in the cache folder: its last path component
// without query or fragment, or "download" when the address has none.
std::string CacheFileNameForUrl(std::string_view url);

} // namespace kvx
