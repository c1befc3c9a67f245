/*
 * Answers the desktop's search over the bus: Register exports the object with both adaptors, whose
 * calls land in ResultSet, ResultMetas, Match, Run and LaunchSearch. Every call restarts a
 * single-shot idle timer whose timeout quits the application, so the service runs only while
 * searches keep coming. A result's id is its request text. Each later call reads that id again
 * with AnswerRequest against the current session, and returns nothing when no session is current.
 * Copying and opening go through the SearchEffects callbacks given at construction.
 */
#include "search/SearchService.h"

#include "platform/ProgramInfo.h"
#include "search/SearchAdaptors.h"
#include "search/SearchAnswers.h"
#include "session/RequestAnswer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <utility>

namespace kvx {

namespace {

// KRunner's match types: a whole request is exactly what was asked, a target
// that the runner chose is a likely one.
constexpr int kExactMatch = 100;
constexpr int kLikelyMatch = 70;

QString FromText(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

QString JoinedTerms(const QStringList& terms) {
    return terms.join(QLatin1Char(' '));
}

// The rubric's picture where the installation has it as a themed icon, else the
// program's icon.
SerialisedIcon RubricIcon(const Rubric& rubric) {
    const QString program = QString::fromUtf8(kDesktopIdUtf8);
    const QString code = FromText(std::u16string(rubric.code)).toLower();
    // For rubric code LEN the list holds the desktop id with "-len" appended, then the bare
    // desktop id.
    return {QStringLiteral("themed"), QDBusVariant(QStringList{program + u'-' + code, program})};
}

} // namespace

// The bus structure is positional, so this writer and the matching reader must keep the same field
// order.
QDBusArgument& operator<<(QDBusArgument& out, const RunnerMatch& match) {
    out.beginStructure();
    out << match.id << match.text << match.icon << match.type << match.relevance
        << match.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RunnerMatch& match) {
    in.beginStructure();
    in >> match.id >> match.text >> match.icon >> match.type >> match.relevance >> match.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const RunnerAction& action) {
    out.beginStructure();
    out << action.id << action.text << action.icon;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RunnerAction& action) {
    in.beginStructure();
    in >> action.id >> action.text >> action.icon;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const SerialisedIcon& icon) {
    out.beginStructure();
    out << icon.kind << icon.value;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SerialisedIcon& icon) {
    in.beginStructure();
    in >> icon.kind >> icon.value;
    in.endStructure();
    return in;
}

// The types must be registered before any of them crosses the bus, so Register calls this before
// it creates the adaptors.
void RegisterSearchTypes() {
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
    qDBusRegisterMetaType<SerialisedIcon>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

SearchService::SearchService(SearchSession& session, SearchEffects effects)
    : session_(session), effects_(std::move(effects)) {
    // The timer starts at construction, so a service that is never called still quits after
    // kSearchIdleTime.
    idle_.setSingleShot(true);
    idle_.setInterval(kSearchIdleTime);
    connect(&idle_, &QTimer::timeout, this, [] { QCoreApplication::quit(); });
    idle_.start();
}

bool SearchService::Register(QDBusConnection& bus) {
    RegisterSearchTypes();
    // The adaptors must exist before registerObject so that their interfaces are exported. They
    // are children of this object and are freed with it.
    new GnomeSearchAdaptor(*this);
    new RunnerAdaptor(*this);
    // When registerObject fails, registerService is not tried, by short-circuit, and the result is
    // false.
    return bus.registerObject(QString::fromUtf8(kSearchObjectPath), this) &&
           bus.registerService(QString::fromUtf8(kSearchServiceName));
}

// Restarting the single-shot timer resets its countdown. Every entry point calls this first, even
// the calls that then return nothing.
void SearchService::Touch() {
    idle_.start();
}

QStringList SearchService::ResultSet(const QStringList& terms) {
    Touch();
    const ConversionSession* session = session_.Current();
    if (!session)
        return {};
    const std::u16string text = JoinedTerms(terms).toStdU16String();
    QStringList ids;
    // At most one request, with no common targets, so "12 ft in m" gives that one id and "20 °C"
    // gives none.
    for (const std::u16string& request :
         FindSearchRequests(session_.Names(), StoredFormats(*session), text, false, 1).requests)
        ids.push_back(FromText(request));
    return ids;
}

QList<QVariantMap> SearchService::ResultMetas(const QStringList& ids) {
    Touch();
    QList<QVariantMap> metas;
    const ConversionSession* session = session_.Current();
    if (!session)
        return metas;
    const UnitCatalogue& catalogue = session->Catalogue();
    for (const QString& id : ids) {
        // Ids that do not read as a request are dropped, so metas can be shorter than ids.
        const auto answer = AnswerRequest(*session, session_.Names(), id.toStdU16String());
        if (!answer)
            continue;
        QVariantMap meta;
        meta.insert(QStringLiteral("id"), id);
        meta.insert(QStringLiteral("name"), FromText(ValueWithSymbol(catalogue, *answer)));
        meta.insert(QStringLiteral("description"), FromText(DescribeRequest(catalogue, *answer)));
        meta.insert(QStringLiteral("clipboardText"), FromText(answer->value));
        meta.insert(QStringLiteral("icon"),
                    QVariant::fromValue(RubricIcon(catalogue[answer->from.rubric])));
        metas.push_back(std::move(meta));
    }
    return metas;
}

void SearchService::LaunchSearch(const QStringList& terms) {
    Touch();
    const QString request = JoinedTerms(terms);
    // A text longer than kLongestSearchRequest opens nothing, the same bound that
    // FindSearchRequests applies.
    if (request.size() <= static_cast<qsizetype>(kLongestSearchRequest))
        effects_.open(request);
}

QList<RunnerMatch> SearchService::Match(const QString& query) {
    Touch();
    QList<RunnerMatch> matches;
    const ConversionSession* session = session_.Current();
    if (!session)
        return matches;
    const UnitCatalogue& catalogue = session->Catalogue();
    const SearchRequests found =
        FindSearchRequests(session_.Names(), StoredFormats(*session), query.toStdU16String(), true,
                           kMostRunnerMatches);
    // Worked example: three common targets get 0.8, 0.79 and 0.78 with kLikelyMatch, while a whole
    // request gets 1.0 with kExactMatch.
    double relevance = found.whole ? 1.0 : 0.8;
    for (const std::u16string& request : found.requests) {
        const auto answer = AnswerRequest(*session, session_.Names(), request);
        if (!answer)
            continue;
        QVariantMap properties;
        properties.insert(QStringLiteral("subtext"), FromText(DescribeRequest(catalogue, *answer)));
        properties.insert(QStringLiteral("category"), QStringLiteral("Unit conversion"));
        matches.push_back({FromText(request), FromText(ValueWithSymbol(catalogue, *answer)),
                           QString::fromUtf8(kDesktopIdUtf8),
                           found.whole ? kExactMatch : kLikelyMatch, relevance, properties});
        // The order of the common targets is kept in the runner's list.
        relevance -= 0.01;
    }
    return matches;
}

// These are the only ids that Run tells apart. Any other action id falls through to copying the
// bare value.
QList<RunnerAction> SearchService::Actions() const {
    return {
        {QString::fromUtf8(kCopyWithUnitAction), QStringLiteral("Copy with unit"),
         QStringLiteral("edit-copy")},
        {QString::fromUtf8(kOpenWindowAction), QStringLiteral("Open in ") + kProgramNameUtf8,
         QString::fromUtf8(kDesktopIdUtf8)},
    };
}

void SearchService::Run(const QString& matchId, const QString& actionId) {
    Touch();
    const ConversionSession* session = session_.Current();
    if (!session)
        return;
    const auto answer = AnswerRequest(*session, session_.Names(), matchId.toStdU16String());
    if (!answer)
        return;
    // Opening still needs the id to read as a request, so an unreadable id does nothing.
    if (actionId == QLatin1String(kOpenWindowAction)) {
        effects_.open(matchId);
        return;
    }
    const std::u16string copied = actionId == QLatin1String(kCopyWithUnitAction)
                                      ? ValueWithSymbol(session->Catalogue(), *answer)
                                      : answer->value;
    // Where nothing can take the text (Wayland without wl-copy and without
    // XWayland), the window shows the result instead, to be copied from there.
    if (!effects_.copy(FromText(copied)))
        effects_.open(matchId);
}

} // namespace kvx
