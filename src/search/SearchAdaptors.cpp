#include "search/SearchAdaptors.h"

namespace kvx {

GnomeSearchAdaptor::GnomeSearchAdaptor(SearchService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QStringList GnomeSearchAdaptor::GetInitialResultSet(const QStringList& terms) {
    return service_.ResultSet(terms);
}

// Reading a request is cheaper than narrowing the previous results down.
QStringList GnomeSearchAdaptor::GetSubsearchResultSet(const QStringList&,
                                                      const QStringList& terms) {
    return service_.ResultSet(terms);
}

QList<QVariantMap> GnomeSearchAdaptor::GetResultMetas(const QStringList& ids) {
    return service_.ResultMetas(ids);
}

// The Shell copies the result's clipboardText itself; nothing is left to do.
void GnomeSearchAdaptor::ActivateResult(const QString&, const QStringList&, uint) {}

void GnomeSearchAdaptor::LaunchSearch(const QStringList& terms, uint) {
    service_.LaunchSearch(terms);
}

RunnerAdaptor::RunnerAdaptor(SearchService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QList<RunnerMatch> RunnerAdaptor::Match(const QString& query) {
    return service_.Match(query);
}

QList<RunnerAction> RunnerAdaptor::Actions() {
    return service_.Actions();
}

void RunnerAdaptor::Run(const QString& matchId, const QString& actionId) {
    service_.Run(matchId, actionId);
}

// The session is small and kept until the service ends of itself.
void RunnerAdaptor::Teardown() {}

} // namespace kvx
