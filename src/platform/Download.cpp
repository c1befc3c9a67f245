#include "platform/Download.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace kvx {

namespace {

constexpr long kMaxRedirects = 5;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct WriteTarget {
    std::FILE* file;
    size_t written;
    size_t maxBytes;
};

// Returning less than was given stops the transfer as a failure.
size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    auto* to = static_cast<WriteTarget*>(target);
    const size_t bytes = size * count;
    if (bytes > to->maxBytes - to->written)
        return 0;
    to->written += bytes;
    return std::fwrite(data, 1, bytes, to->file);
}

// Removes the temporary file unless the download was completed and renamed.
class PartFile {
public:
    explicit PartFile(const std::filesystem::path& folder, const std::string& name) {
        std::string pattern = (folder / (name + ".part-XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return;
        path_ = pattern;
        file_.reset(::fdopen(fd, "wb"));
        if (!file_)
            ::close(fd);
    }
    ~PartFile() {
        file_.reset();
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    std::FILE* file() const { return file_.get(); }

    bool commitTo(const std::filesystem::path& target) {
        const bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
        const bool closed = std::fclose(file_.release()) == 0;
        if (!flushed || !closed)
            return false;
        std::error_code ec;
        std::filesystem::rename(path_, target, ec);
        if (ec)
            return false;
        path_.clear();
        return true;
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

} // namespace

std::string CacheFileNameForUrl(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd != std::string_view::npos)
        url.remove_prefix(schemeEnd + 3);
    if (const size_t end = url.find_first_of("?#"); end != std::string_view::npos)
        url = url.substr(0, end);
    const size_t pathStart = url.find('/');
    if (pathStart == std::string_view::npos)
        return "download";
    std::string_view name = url.substr(url.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return "download";
    return std::string(name);
}

bool DownloadToCacheFile(const std::string& url, std::filesystem::path& cacheFile,
                         const DownloadLimits& limits) {
    InitialiseCurlOnce();
    const std::filesystem::path folder = UserCacheFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = CacheFileNameForUrl(url);
    PartFile part(folder, name);
    if (part.file() == nullptr)
        return false;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return false;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A declared length over the limit fails before the body; the write callback
    // stops one that is not declared.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    WriteTarget sink{part.file(), 0, limits.maxBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    if (curl_easy_perform(handle) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 400)
        return false;

    const std::filesystem::path target = folder / name;
    if (!part.commitTo(target))
        return false;
    cacheFile = target;
    return true;
}

} // namespace kvx
