#include "platform/Download.h"

#include "platform/Files.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::BoundSocket;
using test::OneShotServer;
using test::Response;

using test::ReadBytes;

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

bool IsLibcurlMapped() {
    return test::ReadBytes("/proc/self/maps").find("libcurl") != std::string::npos;
}

// Runs first in this program: nothing has downloaded before it.
TEST_F(DownloadTest, LibcurlIsLoadedOnlyWhenTheFirstDownloadBegins) {
    EXPECT_FALSE(IsLibcurlMapped());
    OneShotServer server(Response("200 OK", "EUR;1\n"));
    ASSERT_TRUE(DownloadToCacheFile(server.Url("/cvf/CurrenciesUpdate.cvf")));
    EXPECT_TRUE(IsLibcurlMapped());
}

TEST_F(DownloadTest, StoresTheBodyInTheCacheFolderUnderTheLastPathComponent) {
    const std::string body("EUR;1\nUSD;1.0842\n\0binary\xFF", 24);
    OneShotServer server(Response("200 OK", body));
    const auto downloaded = DownloadToCacheFile(server.Url("/cvf/CurrenciesUpdate.cvf?from=test"));
    ASSERT_TRUE(downloaded);
    const fs::path& cacheFile = *downloaded;
    EXPECT_TRUE(
        server.Request().starts_with("GET /cvf/CurrenciesUpdate.cvf?from=test HTTP/1.1\r\n"));
    EXPECT_TRUE(fs::equivalent(cacheFile.parent_path(), UserCacheFolder()));
    EXPECT_TRUE(cacheFile.filename().string().starts_with("CurrenciesUpdate.cvf-"));
    EXPECT_EQ(ReadBytes(cacheFile), body);
    EXPECT_EQ(NamesIn(UserCacheFolder()), std::vector<std::string>{cacheFile.filename().string()});
}

TEST_F(DownloadTest, FailureKeepsTheGoodCopyAndLeavesNoPartialFile) {
    const std::string good = "EUR;1\n";
    fs::path cacheFile;
    {
        OneShotServer server(Response("200 OK", good));
        const auto downloaded = DownloadToCacheFile(server.Url("/cvf/CurrenciesUpdate.cvf"));
        ASSERT_TRUE(downloaded);
        cacheFile = *downloaded;
    }
    struct Case {
        const char* name;
        std::string response;
        DownloadFailure cause;
    };
    const Case failures[] = {
        {"not found", Response("404 Not Found", "<html>missing</html>"),
         DownloadFailure::BadAnswer},
        {"server error", Response("500 Internal Server Error", "oops"), DownloadFailure::BadAnswer},
        {"body cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nEUR;2\n",
         DownloadFailure::NoConnection},
        {"no HTTP at all", "garbage\r\n\r\n", DownloadFailure::BadAnswer},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        OneShotServer server(c.response);
        const auto failed = DownloadToCacheFile(server.Url("/cvf/CurrenciesUpdate.cvf"));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.GetCause(), c.cause);
        EXPECT_EQ(ReadBytes(cacheFile), good);
        EXPECT_EQ(NamesIn(UserCacheFolder()),
                  std::vector<std::string>{cacheFile.filename().string()});
    }
}

// Two updates at once (two windows, the watcher and a window) fetch the same
// address: each reads and deletes its own file, never the other's.
TEST_F(DownloadTest, DownloadsAtOnceEachGetTheirOwnFile) {
    constexpr int kAtOnce = 4;
    std::vector<std::unique_ptr<OneShotServer>> servers;
    for (int i = 0; i < kAtOnce; ++i)
        servers.push_back(
            std::make_unique<OneShotServer>(Response("200 OK", "EUR;" + std::to_string(i) + "\n"),
                                            true, std::chrono::milliseconds(100)));
    std::vector<fs::path> files(kAtOnce);
    std::vector<int> done(kAtOnce, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i)
        threads.emplace_back([&, i] {
            const auto downloaded =
                DownloadToCacheFile(servers[i]->Url("/cvf/CurrenciesUpdate.cvf"));
            done[i] = downloaded.HasValue();
            if (downloaded)
                files[i] = *downloaded;
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<fs::path> distinct;
    for (int i = 0; i < kAtOnce; ++i) {
        ASSERT_TRUE(done[i]) << i;
        EXPECT_EQ(ReadBytes(files[i]), "EUR;" + std::to_string(i) + "\n") << i;
        distinct.insert(files[i]);
    }
    EXPECT_EQ(distinct.size(), size_t(kAtOnce));
}

// A download killed before this run left its part file: the next download
// removes it, but not the locked part file of a download still running.
TEST_F(DownloadTest, APartFileLeftByAnEarlierRunIsRemovedButARunningOneStays) {
    const fs::path folder = UserCacheFolder();
    fs::create_directories(folder);
    const fs::path left = folder / "CurrenciesUpdate.cvf-AbC123.part";
    const fs::path running = folder / "kvxconverter.cvf-XyZ789.part";
    const fs::path fresh = folder / "CurrenciesUpdate.cvf-NeW456.part";
    for (const fs::path& file : {left, running, fresh})
        std::ofstream(file) << "EUR;";
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(left, hourAgo);
    fs::last_write_time(running, hourAgo);
    const int held = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    OneShotServer server(Response("200 OK", "EUR;1\n"));
    ASSERT_TRUE(DownloadToCacheFile(server.Url("/cvf/CurrenciesUpdate.cvf")));
    ::close(held);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(fresh)) << "written during this run: maybe another download's";
}

TEST_F(DownloadTest, RefusedConnectionFails) {
    uint16_t port = 0;
    const int bound = BoundSocket(port); // bound but not listening: connections are refused
    ASSERT_GE(bound, 0);
    const auto refused =
        DownloadToCacheFile("http://127.0.0.1:" + std::to_string(port) + "/cvf/kvxconverter.cvf");
    ::close(bound);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetCause(), DownloadFailure::NoConnection);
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
