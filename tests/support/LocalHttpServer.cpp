#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx::test {

namespace {

constexpr int kServerPatienceMs = 10000;

} // namespace

int BoundSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

OneShotServer::OneShotServer(std::string response, bool listening,
                             std::chrono::milliseconds answerAfter)
    : response_(std::move(response)), answerAfter_(answerAfter) {
    fd_ = BoundSocket(port_);
    if (listening && fd_ >= 0 && ::listen(fd_, 1) == 0)
        thread_ = std::thread([this] { Serve(); });
}

OneShotServer::~OneShotServer() {
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

std::string OneShotServer::Request() {
    if (thread_.joinable())
        thread_.join();
    return request_;
}

void OneShotServer::Serve() {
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
    if (answerAfter_ == kNever) {
        // Returns when the client closes its end (or the patience runs out).
        pollfd hangUp{client, POLLIN, 0};
        while (::poll(&hangUp, 1, kServerPatienceMs) == 1 &&
               ::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
        return;
    }
    if (answerAfter_.count() > 0)
        std::this_thread::sleep_for(answerAfter_);
    ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

} // namespace kvx::test
