// The network information module (see NetworkInformationModule.h).

#include "currencies/NetworkInformationModule.h"

#include <QNetworkInformation>
#include <QObject>

extern "C" __attribute__((visibility("default"))) bool
KvxWatchReachability(KvxReachabilityCallback changed, void* context) {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return false;
    const auto report = [changed, context](QNetworkInformation::Reachability reachability) {
        changed(context, reachability == QNetworkInformation::Reachability::Online);
    };
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, information, report);
    report(information->reachability());
    return true;
}
