#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace kvx::test {

// A socket bound to an ephemeral port of 127.0.0.1, or -1. As long as nobody
// listens on it, connections to its port are refused.
int BoundSocket(uint16_t& port);

// An HTTP response with the given status line ("200 OK") and body.
std::string Response(const std::string& status, const std::string& body);

// Answers one HTTP request on 127.0.0.1 with a fixed response, then stops. It
// gives up by itself when no client comes, so a failing test never hangs on it.
// Without listening, its port refuses connections.
class OneShotServer {
public:
    // An answer delay that never ends: the server reads the request and waits
    // until the client gives up.
    static constexpr std::chrono::milliseconds kNever{-1};

    explicit OneShotServer(std::string response, bool listening = true,
                           std::chrono::milliseconds answerAfter = {});
    ~OneShotServer();
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return Address() + path; }
    // The request the server received; waits for it to finish.
    std::string Request();

private:
    void Serve();

    std::string response_;
    std::chrono::milliseconds answerAfter_;
    std::string request_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace kvx::test
