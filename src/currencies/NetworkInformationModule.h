#pragma once

// The interface of the network information module: Qt's QNetworkInformation,
// which needs Qt Network (and with it Kerberos, libproxy, ...), in a helper
// module of its own that only the connection watcher (AutomaticUpdate.cpp) loads.

extern "C" {
// Called with true when the computer is online (reachability Online), false
// otherwise: once at once, then at each change.
using KvxReachabilityCallback = void (*)(void* context, bool online);
// Exported under kKvxWatchReachabilityExport: false when no backend of Qt's
// network information loads (no NetworkManager, for instance). Needs a
// QCoreApplication; the changes arrive through its event loop.
using KvxWatchReachabilityFunction = bool (*)(KvxReachabilityCallback changed, void* context);
}

namespace kvx {
inline constexpr const char* kKvxWatchReachabilityExport = "KvxWatchReachability";
// The helper module modules/netinfo.so.
inline constexpr const char* kNetworkInformationModule = "netinfo";
} // namespace kvx
