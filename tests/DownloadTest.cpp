#include "platform/Download.h"

#include "platform/Files.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;

constexpr int kServerPatienceMs = 10000;

// A socket bound to an ephemeral port of 127.0.0.1.
int BoundSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

// Answers one HTTP request with a fixed response, then stops. It gives up by
// itself when no client comes, so a failing test never hangs on it.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        fd_ = BoundSocket(port_);
        if (fd_ >= 0 && ::listen(fd_, 1) == 0)
            thread_ = std::thread([this] { serve(); });
    }
    ~OneShotServer() {
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request the server received; waits for it to finish.
    std::string request() {
        if (thread_.joinable())
            thread_.join();
        return request_;
    }

private:
    void serve() {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, kServerPatienceMs) != 1)
            return;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        while (request_.find("\r\n\r\n") == std::string::npos) {
            pollfd reading{client, POLLIN, 0};
            if (::poll(&reading, 1, kServerPatienceMs) != 1)
                break;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request_.append(buffer, static_cast<size_t>(got));
        }
        ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    std::string response_;
    std::string request_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DownloadTest : public testing::Test {
protected:
    void SetUp() override {
        // A proxy of the machine must not stand between the test and its server.
        ::setenv("no_proxy", "127.0.0.1", 1);
        fs::remove_all(UserCacheFolder());
    }
};

TEST_F(DownloadTest, StoresTheBodyInTheCacheFolderUnderTheLastPathComponent) {
    const std::string body("EUR;1\nUSD;1.0842\n\0binary\xFF", 24);
    OneShotServer server(Response("200 OK", body));
    fs::path cacheFile;
    ASSERT_TRUE(DownloadToCacheFile(server.url("/cvf/CurrenciesUpdate.cvf?from=test"), cacheFile));
    EXPECT_TRUE(
        server.request().starts_with("GET /cvf/CurrenciesUpdate.cvf?from=test HTTP/1.1\r\n"));
    EXPECT_EQ(cacheFile, UserCacheFolder() / "CurrenciesUpdate.cvf");
    EXPECT_EQ(ReadBytes(cacheFile), body);
    EXPECT_EQ(NamesIn(UserCacheFolder()), std::vector<std::string>{"CurrenciesUpdate.cvf"});
}

TEST_F(DownloadTest, FailureKeepsTheGoodCopyAndLeavesNoPartialFile) {
    const std::string good = "EUR;1\n";
    fs::path cacheFile;
    {
        OneShotServer server(Response("200 OK", good));
        ASSERT_TRUE(DownloadToCacheFile(server.url("/cvf/CurrenciesUpdate.cvf"), cacheFile));
    }
    const std::pair<const char*, std::string> failures[] = {
        {"not found", Response("404 Not Found", "<html>missing</html>")},
        {"server error", Response("500 Internal Server Error", "oops")},
        {"body cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nEUR;2\n"},
        {"no HTTP at all", "garbage\r\n\r\n"},
    };
    for (const auto& [name, response] : failures) {
        SCOPED_TRACE(name);
        OneShotServer server(response);
        fs::path untouched = "unchanged";
        EXPECT_FALSE(DownloadToCacheFile(server.url("/cvf/CurrenciesUpdate.cvf"), untouched));
        EXPECT_EQ(untouched, fs::path("unchanged"));
        EXPECT_EQ(ReadBytes(cacheFile), good);
        EXPECT_EQ(NamesIn(UserCacheFolder()), std::vector<std::string>{"CurrenciesUpdate.cvf"});
    }
}

TEST_F(DownloadTest, RefusedConnectionFails) {
    uint16_t port = 0;
    const int bound = BoundSocket(port); // bound but not listening: connections are refused
    ASSERT_GE(bound, 0);
    fs::path cacheFile;
    EXPECT_FALSE(DownloadToCacheFile(
        "http://127.0.0.1:" + std::to_string(port) + "/cvf/kvxconverter.cvf", cacheFile));
    ::close(bound);
    EXPECT_TRUE(NamesIn(UserCacheFolder()).empty());
}

TEST(CacheFileNameTest, NamesTheFileAfterTheLastPathComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/cvf/CurrenciesUpdate.cvf", "CurrenciesUpdate.cvf"},
        {"http://www.example.com/cvf/kvxconverter.cvf?lang=de#top", "kvxconverter.cvf"},
        {"https://www.example.com/a/b/", "download"},
        {"http://www.example.com", "download"},
        {"http://www.example.com/..", "download"},
        {"http://www.example.com?path=/x/y.cvf", "download"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(CacheFileNameForUrl(url), name) << url;
}

} // namespace
} // namespace kvx
