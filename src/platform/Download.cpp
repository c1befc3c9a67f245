#include "platform/Download.h"

#include "platform/DownloadModule.h"
#include "platform/Files.h"
#include "platform/HelperModule.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace kvx {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Loaded at the first download, once for the run.
KvxDownloadFunction LoadDownloadFunction() {
    static const KvxDownloadFunction function =
        LoadHelperFunction<KvxDownloadFunction>(kDownloadModule, kKvxDownloadExport);
    return function;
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

    std::FILE* File() const { return file_.get(); }

    bool CommitTo(const std::filesystem::path& target) {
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
    const KvxDownloadFunction download = LoadDownloadFunction();
    if (download == nullptr)
        return false;
    const std::filesystem::path folder = UserCacheFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = CacheFileNameForUrl(url);
    PartFile part(folder, name);
    if (part.File() == nullptr)
        return false;
    if (download(url.c_str(), limits.connectSeconds, limits.totalSeconds, limits.maxBytes,
                 ::fileno(part.File())) != 0)
        return false;

    const std::filesystem::path target = folder / name;
    if (!part.CommitTo(target))
        return false;
    cacheFile = target;
    return true;
}

} // namespace kvx
