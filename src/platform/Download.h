#pragma once

#include "platform/Expected.h"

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

// Why a download failed.
enum class DownloadFailure {
    NoConnection, // the server could not be reached or broke off
    BadAnswer,    // the server answered with an error, too much or from another scheme
    Cancelled,    // the work of the CancellationScope around it was given up
    NotStored,    // the cache folder could not take the file, or no download module
};

// Downloads an http or https address into the user's cache folder (created when
// needed), synchronously, into a file of its own named after the address's last
// path component with a unique ending ("CurrenciesUpdate.cvf-a1B2c3"), so that
// downloads running at once each get their own file. An HTTP status of 400 or above, a refused or
// failed connection, a timeout, a redirection to another scheme and a body over the limit are
// failures. The file is written under a temporary name and renamed only when
// complete, so a failed download never replaces a good copy with part of a file.
// A download inside a CancellationScope whose work is given up ends at once as
// Cancelled. The result is the complete file, or why there is none.
Expected<std::filesystem::path, DownloadFailure>
DownloadToCacheFile(const std::string& url, const DownloadLimits& limits = {});

// Removes the ".part" files of the folder that a download killed before this
// process started left behind; the file of a download still running elsewhere
// is locked and stays. Each download does it before it begins.
void RemoveLeftoverPartFiles(const std::filesystem::path& folder);

// Removes the ".part" files of the downloads that this process is running, for a
// process that is about to end on a signal: they are nobody's leftovers yet,
// but nobody would finish them.
void RemoveOwnPartFiles();

// The name a download of url gets in the cache folder: its last path component
// without query or fragment, or "download" when the address has none.
std::string CacheFileNameForUrl(std::string_view url);

} // namespace kvx
