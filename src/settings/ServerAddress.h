#pragma once

// Where the maker's web server is, if anywhere. The rates update and the
// version check both ask this one function.

#include <optional>
#include <string>

namespace kvx {

class SettingsStore;

// The address of the maker's web server in force, without a trailing '/': the
// environment's KVX_SERVER_URL, else "ServerAddress" of section "Settings", else
// the KVX_SERVER_URL the program was built with. The first one that is set and
// not empty wins. Nothing when none is set: the currency rates then come from
// the European Central Bank and the version cannot be checked.
std::optional<std::string> ServerAddressInForce(const SettingsStore& settings);

// The address the build was configured with (CMake's KVX_SERVER_URL), or empty.
std::string BuildServerAddress();

} // namespace kvx
