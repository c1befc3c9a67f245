#pragma once

// The search service on the session bus: one object that answers the desktop's
// search, GNOME Shell's (org.gnome.Shell.SearchProvider2) and KRunner's
// (org.kde.krunner1), from one conversion session. It changes nothing: a search
// only reads the settings. The bus starts it at the first search, and it ends
// after a while without any.

#include "search/SearchSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>

namespace kvx {

inline constexpr const char* kSearchServiceName = "org.tervaluna.KvxDivaderar.SearchProvider";
inline constexpr const char* kSearchObjectPath = "/org/tervaluna/KvxDivaderar/SearchProvider";
inline constexpr std::chrono::milliseconds kSearchIdleTime{10000};
// KRunner shows a handful of results per runner.
inline constexpr size_t kMostRunnerMatches = 5;

// KRunner's a(sssida{sv}): id, text, icon name, match type, relevance, properties.
struct RunnerMatch {
    QString id;
    QString text;
    QString icon;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
// KRunner's a(sss): id, text, icon name.
struct RunnerAction {
    QString id;
    QString text;
    QString icon;
};
// A serialised GIcon, (sv): ("themed", <as>) names a themed icon and its fallbacks.
struct SerialisedIcon {
    QString kind;
    QDBusVariant value;
};

QDBusArgument& operator<<(QDBusArgument& out, const RunnerMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& in, RunnerMatch& match);
QDBusArgument& operator<<(QDBusArgument& out, const RunnerAction& action);
const QDBusArgument& operator>>(const QDBusArgument& in, RunnerAction& action);
QDBusArgument& operator<<(QDBusArgument& out, const SerialisedIcon& icon);
const QDBusArgument& operator>>(const QDBusArgument& in, SerialisedIcon& icon);

// The ids of KRunner's actions; the default action (an empty id) copies the number.
inline constexpr const char* kCopyWithUnitAction = "copy-with-unit";
inline constexpr const char* kOpenWindowAction = "open";

// What the service does outside itself: a text to the desktop's clipboard, and
// the window opened on a request. Each is false when it could not be done.
struct SearchEffects {
    std::function<bool(const QString& text)> copy;
    std::function<bool(const QString& request)> open;
};

class SearchService : public QObject {
public:
    SearchService(SearchSession& session, SearchEffects effects);

    // Puts the object and both interfaces on the bus and takes the service's name.
    bool Register(QDBusConnection& bus);

    // GNOME Shell: the terms joined by blanks as one request.
    QStringList ResultSet(const QStringList& terms);
    QList<QVariantMap> ResultMetas(const QStringList& ids);
    void LaunchSearch(const QStringList& terms);

    // KRunner.
    QList<RunnerMatch> Match(const QString& query);
    QList<RunnerAction> Actions() const;
    void Run(const QString& matchId, const QString& actionId);

private:
    // Every call keeps the service for another idle time.
    void Touch();

    SearchSession& session_;
    SearchEffects effects_;
    QTimer idle_;
};

// The D-Bus types of both interfaces, registered once before the first call.
void RegisterSearchTypes();

} // namespace kvx

Q_DECLARE_METATYPE(kvx::RunnerMatch)
Q_DECLARE_METATYPE(kvx::RunnerAction)
Q_DECLARE_METATYPE(kvx::SerialisedIcon)
