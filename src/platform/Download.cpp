#include "platform/Download.h"

#include "platform/Cancellation.h"
#include "platform/DownloadModule.h"
#include "platform/Files.h"
#include "platform/HelperModule.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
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

int StopRequested() {
    return CancellationRequested() ? 1 : 0;
}

DownloadFailure FailureOf(int result) {
    switch (result) {
    case kKvxDownloadNoConnection:
        return DownloadFailure::NoConnection;
    case kKvxDownloadBadAnswer:
        return DownloadFailure::BadAnswer;
    case kKvxDownloadCancelled:
        return DownloadFailure::Cancelled;
    default:
        return DownloadFailure::NotStored;
    }
}

constexpr std::string_view kPartSuffix = ".part";

// Taken before main: a part file older than this is no download of this run.
const std::filesystem::file_time_type kProcessStart = std::filesystem::file_time_type::clock::now();

// The part files of this process's running downloads.
struct OwnPartFiles {
    std::mutex mutex;
    std::set<std::filesystem::path> paths;
};
OwnPartFiles& Own() {
    static OwnPartFiles* own = new OwnPartFiles; // outlives every download thread
    return *own;
}

// Removes the temporary file unless the download was completed and renamed. The
// name is unique, and so is the complete file's (the name without ".part"), so
// two updates running at once never read, replace or delete each other's file.
// The file stays locked while it is written: a download of another process that
// is still running is never taken for a leftover.
class PartFile {
public:
    explicit PartFile(const std::filesystem::path& folder, const std::string& name) {
        std::string pattern = (folder / (name + "-XXXXXX" + std::string(kPartSuffix))).string();
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(kPartSuffix.size()));
        if (fd < 0)
            return;
        ::flock(fd, LOCK_EX | LOCK_NB);
        path_ = pattern;
        {
            const std::lock_guard lock(Own().mutex);
            Own().paths.insert(path_);
        }
        file_.reset(::fdopen(fd, "wb"));
        if (!file_)
            ::close(fd);
    }
    ~PartFile() {
        file_.reset();
        Forget();
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    std::FILE* File() const { return file_.get(); }
    const std::filesystem::path& Path() const { return path_; }

    bool CommitTo(const std::filesystem::path& target) {
        const bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
        const bool closed = std::fclose(file_.release()) == 0;
        if (!flushed || !closed)
            return false;
        std::error_code ec;
        std::filesystem::rename(path_, target, ec);
        if (ec)
            return false;
        Forget();
        path_.clear();
        return true;
    }

private:
    void Forget() {
        if (path_.empty())
            return;
        const std::lock_guard lock(Own().mutex);
        Own().paths.erase(path_);
    }

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

} // namespace

void RemoveLeftoverPartFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(kPartSuffix) || !entry.is_regular_file(ec))
            continue;
        const auto written = entry.last_write_time(ec);
        if (ec || written >= kProcessStart)
            continue;
        // A killed download left it unlocked; a running one holds its lock.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            std::filesystem::remove(entry.path(), ec);
        ::close(fd);
    }
}

void RemoveOwnPartFiles() {
    const std::lock_guard lock(Own().mutex);
    for (const auto& path : Own().paths)
        ::unlink(path.c_str());
}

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

Expected<std::filesystem::path, DownloadFailure> DownloadToCacheFile(const std::string& url,
                                                                     const DownloadLimits& limits) {
    const KvxDownloadFunction download = LoadDownloadFunction();
    if (download == nullptr)
        return Failed(DownloadFailure::NotStored);
    if (CancellationRequested())
        return Failed(DownloadFailure::Cancelled);
    const std::filesystem::path folder = UserCacheFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    RemoveLeftoverPartFiles(folder);
    const std::string name = CacheFileNameForUrl(url);
    PartFile part(folder, name);
    if (part.File() == nullptr)
        return Failed(DownloadFailure::NotStored);
    const int result = download(url.c_str(), limits.connectSeconds, limits.totalSeconds,
                                limits.maxBytes, ::fileno(part.File()), StopRequested);
    if (result != kKvxDownloadDone)
        return Failed(FailureOf(result));

    const std::string partName = part.Path().filename().string();
    const std::filesystem::path target =
        folder / partName.substr(0, partName.size() - kPartSuffix.size());
    if (!part.CommitTo(target))
        return Failed(DownloadFailure::NotStored);
    return target;
}

} // namespace kvx
