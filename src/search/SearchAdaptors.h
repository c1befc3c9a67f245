/*
 * Puts two bus interfaces on one SearchService object, the GNOME Shell search provider's and
 * KRunner's. Qt exports each public slot as an interface method. Each adaptor is a Qt child of the
 * service, which deletes it, and it keeps a reference to that same service.
 */
#pragma once

// The two interfaces of the search service's object, as the bus sees them: each
// method hands over to the service.

#include "search/SearchService.h"

#include <QDBusAbstractAdaptor>

namespace kvx {

class GnomeSearchAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    GnomeSearchAdaptor(SearchService& service);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previous, const QStringList& terms);
    QList<QVariantMap> GetResultMetas(const QStringList& ids);
    void ActivateResult(const QString& id, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    // This is the adaptor's own Qt parent, so the reference lives as long as the adaptor.
    SearchService& service_;
};

class RunnerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    RunnerAdaptor(SearchService& service);

public slots:
    QList<kvx::RunnerMatch> Match(const QString& query);
    QList<kvx::RunnerAction> Actions();
    void Run(const QString& matchId, const QString& actionId);
    void Teardown();

private:
    SearchService& service_;
};

} // namespace kvx
