#pragma once

namespace kvx {

// Exit statuses of kvx: scripts tell a wrong unit from a broken installation.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;       // unknown or ambiguous unit, bad entry, failed update
inline constexpr int kExitUsage = 2;        // the command line itself is wrong
inline constexpr int kExitInstallation = 3; // the program's own files cannot be read

} // namespace kvx
