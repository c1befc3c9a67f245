// The search service as GNOME Shell's search meets it, on the session bus that
// the benchmark runs in (dbus-run-session, with the build's service file in
// XDG_DATA_HOME): one GetInitialResultSet and GetResultMetas round trip on a
// running service, and a cold start, the bus starting the service for a first
// GetInitialResultSet and its answer. The idle service's resident memory is the
// counter `idle_rss_mib` of the warm benchmark.

#include "search/SearchService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fstream>
#include <string>

namespace {

const QStringList kTerms{"12", "ft", "in", "m"};

QDBusInterface& Gnome() {
    static QDBusInterface gnome(QString::fromUtf8(kvx::kSearchServiceName),
                                QString::fromUtf8(kvx::kSearchObjectPath),
                                "org.gnome.Shell.SearchProvider2", QDBusConnection::sessionBus());
    return gnome;
}

// The service's process, as the bus knows it; 0 when it runs none.
uint ServicePid() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QString name = QString::fromUtf8(kvx::kSearchServiceName);
    if (!bus->isServiceRegistered(name).value())
        return 0;
    return bus->servicePid(name).value();
}

void StopService() {
    const uint pid = ServicePid();
    if (pid == 0)
        return;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    while (ServicePid() != 0)
        QThread::msleep(1);
}

bool RoundTrip() {
    const QDBusReply<QStringList> ids = Gnome().call("GetInitialResultSet", kTerms);
    if (!ids.isValid() || ids.value().isEmpty())
        return false;
    const QDBusReply<QList<QVariantMap>> metas = Gnome().call("GetResultMetas", ids.value());
    return metas.isValid() && metas.value().size() == 1;
}

double ResidentMiB(uint pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_WarmRoundTrip(benchmark::State& state) {
    if (!RoundTrip()) {
        state.SkipWithError("no answer from the service: is the build's service on this bus?");
        return;
    }
    for (auto _ : state) {
        if (!RoundTrip())
            state.SkipWithError("no answer");
    }
    // Idle: answered, and nothing asked for a while.
    QThread::msleep(500);
    state.counters["idle_rss_mib"] = ResidentMiB(ServicePid());
}
BENCHMARK(BM_WarmRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdStartToFirstAnswer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        StopService();
        state.ResumeTiming();
        const QDBusReply<QStringList> ids = Gnome().call("GetInitialResultSet", kTerms);
        if (!ids.isValid() || ids.value().isEmpty())
            state.SkipWithError("no answer from the started service");
    }
}
BENCHMARK(BM_ColdStartToFirstAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    kvx::RegisterSearchTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
