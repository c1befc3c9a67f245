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
// needed), synchronously, into a file of its own named after the address's last
// path component with a unique ending ("CurrenciesUpdate.cvf-a1B2c3"), so that
// downloads running at once each get their own file. An HTTP status of 400 or above, a refused or
// failed connection, a timeout, a redirection to another scheme and a body over the limit are
// failures. The file is written under a temporary name and renamed only when
// complete, so a failed download never replaces a good copy with part of a file.
// cacheFile is set on success only.
bool DownloadToCacheFile(const std::string& url, std::filesystem::path& cacheFile,
                         const DownloadLimits& limits = {});

// Removes the ".part" files of the folder that a download killed before this
// process started left behind; the file of a download still running elsewhere
// is locked and stays. Each download does it before it begins.
void RemoveLeftoverPartFiles(const std::filesystem::path& folder);

// The name a download of url gets in the cache folder: its last path component
// without query or fragment, or "download" when the address has none.
std::string CacheFileNameForUrl(std::string_view url);

} // namespace kvx
