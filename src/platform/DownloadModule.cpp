// The download module (see DownloadModule.h): libcurl behind one C function.

#include "platform/DownloadModule.h"

#include "platform/ProgramInfo.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr long kMaxRedirects = 5;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct WriteTarget {
    int fd;
    size_t written;
    size_t maxBytes;
    bool fileFailed = false; // the file refused a write: no fault of the server
};

// Returning less than was given stops the transfer as a failure.
size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    auto* to = static_cast<WriteTarget*>(target);
    const size_t bytes = size * count;
    if (bytes > to->maxBytes - to->written)
        return 0;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t wrote = ::write(to->fd, data + done, bytes - done);
        if (wrote <= 0) {
            to->fileFailed = true;
            return 0;
        }
        done += static_cast<size_t>(wrote);
    }
    to->written += bytes;
    return bytes;
}

// Non-zero stops the transfer: the caller's work was given up.
int AskWhetherStopped(void* stopRequested, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return reinterpret_cast<int (*)(void)>(stopRequested)();
}

// The server answered, but with nothing that could be the file asked for.
bool IsBadAnswer(CURLcode code) {
    switch (code) {
    case CURLE_WRITE_ERROR: // over the limit while written
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_UNSUPPORTED_PROTOCOL: // a redirection to another scheme
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
KvxDownloadToFile(const char* url, long connectSeconds, long totalSeconds, size_t maxBytes, int fd,
                  int (*stopRequested)(void)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return kKvxDownloadNoSession;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, totalSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Some servers answer a client that does not name itself with a page that
    // refuses the request.
    static const std::string userAgent = [] {
        std::string product = kvx::kProgramNameUtf8; // a product token holds no space
        for (char& c : product)
            c = c == ' ' ? '-' : c;
        return product + "/" + kvx::kProgramVersionUtf8;
    }();
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    // A declared length over the limit fails before the body; the write callback
    // stops one that is not declared.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    WriteTarget sink{fd, 0, maxBytes, false};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    if (stopRequested != nullptr) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, AskWhetherStopped);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, reinterpret_cast<void*>(stopRequested));
    }
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return kKvxDownloadCancelled;
    if (code == CURLE_WRITE_ERROR && sink.fileFailed)
        return kKvxDownloadNotStored;
    if (code != CURLE_OK)
        return IsBadAnswer(code) ? kKvxDownloadBadAnswer : kKvxDownloadNoConnection;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 400 ? kKvxDownloadDone : kKvxDownloadBadAnswer;
}
