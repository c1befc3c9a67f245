// The download module (see DownloadModule.h): libcurl behind one C function.

#include "platform/DownloadModule.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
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
        if (wrote <= 0)
            return 0;
        done += static_cast<size_t>(wrote);
    }
    to->written += bytes;
    return bytes;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int KvxDownloadToFile(const char* url,
                                                                        long connectSeconds,
                                                                        long totalSeconds,
                                                                        size_t maxBytes, int fd) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return 1;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, totalSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A declared length over the limit fails before the body; the write callback
    // stops one that is not declared.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    WriteTarget sink{fd, 0, maxBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    if (curl_easy_perform(handle) != CURLE_OK)
        return 2;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 400 ? 0 : 3;
}
