#include "platform/Download.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace kvx {

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;
constexpr long kMaxRedirects = 5;

// libcurl and the ~25 libraries it needs are loaded only when a download
// begins: a program that never downloads (kvx converting) doesn't pay for them.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
};

template <typename Function> bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The loaded library, initialised once, or null when it cannot be loaded.
const Curl* LoadedCurl() {
    static const Curl* const loaded = []() -> const Curl* {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static Curl curl;
        if (!Bind(library, "curl_global_init", curl.globalInit) ||
            !Bind(library, "curl_easy_init", curl.easyInit) ||
            !Bind(library, "curl_easy_setopt", curl.easySetopt) ||
            !Bind(library, "curl_easy_perform", curl.easyPerform) ||
            !Bind(library, "curl_easy_getinfo", curl.easyGetinfo) ||
            !Bind(library, "curl_easy_cleanup", curl.easyCleanup))
            return nullptr;
        curl.globalInit(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { LoadedCurl()->easyCleanup(handle); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(target)) * size;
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

bool DownloadToCacheFile(const std::string& url, std::filesystem::path& cacheFile) {
    const Curl* const lib = LoadedCurl();
    if (lib == nullptr)
        return false;
    const std::filesystem::path folder = UserCacheFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = CacheFileNameForUrl(url);
    PartFile part(folder, name);
    if (part.file() == nullptr)
        return false;

    std::unique_ptr<CURL, CurlDeleter> curl(lib->easyInit());
    if (!curl)
        return false;
    CURL* handle = curl.get();
    lib->easySetopt(handle, CURLOPT_URL, url.c_str());
    lib->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib->easySetopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    lib->easySetopt(handle, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    lib->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    lib->easySetopt(handle, CURLOPT_WRITEDATA, part.file());
    if (lib->easyPerform(handle) != CURLE_OK)
        return false;
    long status = 0;
    lib->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 400)
        return false;

    const std::filesystem::path target = folder / name;
    if (!part.commitTo(target))
        return false;
    cacheFile = target;
    return true;
}

} // namespace kvx
