#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvx {

// Downloads an http or https address into the user's cache folder (created when
// needed), synchronously, into a file named after the address's last path
// component. An HTTP status of 400 or above, a refused or failed connection and a
// timeout (10 s to connect, 30 s in all) are failures. The file is written under a
// temporary name and renamed only when complete, so a failed download never
// replaces a good copy with part of a file. cacheFile is set on success only.
bool DownloadToCacheFile(const std::string& url, std::filesystem::path& cacheFile);

// The name a download of url gets in the cache folder: its last path component
// without query or fragment, or "download" when the address has none.
std::string CacheFileNameForUrl(std::string_view url);

} // namespace kvx
