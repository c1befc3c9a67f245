#include "settings/ServerAddress.h"

#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <cstdlib>

#ifndef KVX_BUILD_SERVER_URL
#define KVX_BUILD_SERVER_URL ""
#endif

namespace kvx {

namespace {

// Blanks around an address typed into the store would break the URL; trailing
// slashes would double the one the paths start with.
std::string Trimmed(std::string address) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!address.empty() && (isBlank(address.back()) || address.back() == '/'))
        address.pop_back();
    size_t start = 0;
    while (start < address.size() && isBlank(address[start]))
        ++start;
    return address.substr(start);
}

} // namespace

std::string BuildServerAddress() {
    return KVX_BUILD_SERVER_URL;
}

std::optional<std::string> ServerAddressInForce(const SettingsStore& settings) {
    if (const char* environment = std::getenv("KVX_SERVER_URL")) {
        if (std::string address = Trimmed(environment); !address.empty())
            return address;
    }
    if (std::string address = Trimmed(ToUtf8(settings.Read(stored::ServerAddress())));
        !address.empty())
        return address;
    if (std::string address = Trimmed(BuildServerAddress()); !address.empty())
        return address;
    return std::nullopt;
}

} // namespace kvx
