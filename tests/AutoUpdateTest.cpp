/*
 * Checks the switch that turns the automatic currency-rate update on and off, and the single run
 * that a connection starts. AutomaticUpdate is driven against an in-memory notification service
 * and a settings store in a temporary folder. Switching on registers three notifications, stores
 * their handles and writes an autostart entry; switching off or purging takes all of them back.
 * FileNotificationService is checked against its own file. RunOnce is driven through a
 * ConnectUpdateSystem whose clock only its own sleeps advance, so waits and retries are measured
 * in simulated seconds; a last test starts the whole application with the connection argument.
 */
#include "app/CDivaderarApp.h"
#include "currencies/AutomaticUpdate.h"
#include "currencies/ConnectionWatcher.h"
#include "currencies/NotificationService.h"
#include "currencies/RatesUpdate.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace kvx {
namespace {

// The program path the switch registers; Purge matches other registrations against its file name,
// in any letter case and in any folder.
constexpr std::u16string_view kProgram = u"/opt/KVX Divaderar/KVX Divaderar";

// Registrations in memory; registration for the events in failingEvents fails,
// and listing fails when asked to.
class FakeNotifications : public NotificationService {
public:
    // Refuses a failing event with handle 0; otherwise hands out handles 100, 101, 102 in call
    // order, which the tests then expect to find in the store.
    int32_t Register(int32_t event, std::u16string_view application,
                     std::u16string_view arguments) override {
        if (failingEvents.contains(event))
            return 0;
        const int32_t handle = next_++;
        registrations.push_back(
            {handle, event, std::u16string(application), std::u16string(arguments)});
        return handle;
    }
    // Records every cancel, even of unknown handles, and drops any registration with that handle.
    void Cancel(int32_t handle) override {
        cancelled.push_back(handle);
        std::erase_if(registrations, [&](const auto& r) { return r.handle == handle; });
    }
    // Gives no list at all when listingFails is set, so Purge then has only the stored handles to
    // go on.
    std::optional<std::vector<int32_t>> ListHandles() override {
        if (listingFails)
            return std::nullopt;
        std::vector<int32_t> handles;
        for (const auto& r : registrations)
            handles.push_back(r.handle);
        return handles;
    }
    std::optional<NotificationRegistration> Read(int32_t handle) override {
        for (const auto& r : registrations)
            if (r.handle == handle)
                return r;
        return std::nullopt;
    }

    std::vector<NotificationRegistration> registrations;
    std::vector<int32_t> cancelled;
    // Events whose Register call returns 0.
    std::set<int32_t> failingEvents;
    bool listingFails = false;

private:
    // First handle handed out, so the switch's three registrations get 100, 101 and 102.
    int32_t next_ = 100;
};

// The switch with its registrations in memory and its autostart entry in the
// test's own configuration folder; the program file does not exist, so no
// watcher starts.
class AutoUpdateTest : public testing::Test {
protected:
    // Reads a stored handle, or -1 when the value was never written, so "never written" can be
    // told apart from "zeroed".
    int32_t Stored(std::u16string_view name) const {
        return settings_.ReadInt(stored::kSettings, name, -1);
    }
    std::vector<std::u16string> Applications() const {
        std::vector<std::u16string> paths;
        for (const auto& r : service_.registrations)
            paths.push_back(r.application);
        return paths;
    }
    // Where the autostart entry lives; the switch writes it when on and removes it when off.
    static std::filesystem::path Entry() { return AutostartFolder() / kAutostartEntryName; }

    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
    FakeNotifications service_;
    // Declared last so that it is built after the store and the fake it is given.
    AutomaticUpdate update_{settings_, service_, std::u16string(kProgram)};
};

TEST_F(AutoUpdateTest, SwitchingOnRegistersStoresAndWritesTheEntryAndOffTakesAllBack) {
    update_.SetEnabled(true);
    // One registration per event, in the order checked below, each starting the program with the
    // connection argument.
    ASSERT_EQ(service_.registrations.size(), 3u);
    const int32_t events[] = {9, 14, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(service_.registrations[i].event, events[i]);
        EXPECT_EQ(service_.registrations[i].application, kProgram);
        EXPECT_EQ(service_.registrations[i].arguments, u"AppRunUpdateConnect");
    }
    // The handles are stored in registration order, one per value.
    EXPECT_EQ(Stored(stored::kSyncAuto), 100);
    EXPECT_EQ(Stored(stored::kSyncAutoRndis), 101);
    EXPECT_EQ(Stored(stored::kSyncAutoSyncEnd), 102);
    EXPECT_TRUE(update_.IsEnabled());
    // The entry's bytes are exactly what AutostartEntryText produces for the program path.
    EXPECT_EQ(test::ReadBytes(Entry()), AutostartEntryText(std::u16string(kProgram)));

    // Asking for the state in force changes nothing.
    update_.SetEnabled(true);
    // A second switch-on registers nothing more and keeps the first handle.
    EXPECT_EQ(service_.registrations.size(), 3u);
    EXPECT_EQ(Stored(stored::kSyncAuto), 100);

    update_.SetEnabled(false);
    EXPECT_TRUE(service_.registrations.empty());
    // Switching off cancels the stored handles in registration order and writes 0 for each, rather
    // than deleting the values.
    EXPECT_EQ(service_.cancelled, (std::vector<int32_t>{100, 101, 102}));
    for (const auto name : {stored::kSyncAuto, stored::kSyncAutoRndis, stored::kSyncAutoSyncEnd})
        EXPECT_EQ(Stored(name), 0);
    EXPECT_FALSE(update_.IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(Entry()));

    update_.SetEnabled(false);
    // A second switch-off cancels nothing, because the store already holds 0.
    EXPECT_EQ(service_.cancelled.size(), 3u);
}

// The store alone says whether the update is on: another switch over the same
// store (the next opening of the dialog) sees it, whatever the entry.
TEST_F(AutoUpdateTest, TheStoredFirstHandleIsTheStateAcrossInstances) {
    update_.SetEnabled(true);
    // Removing the entry shows that IsEnabled reads only the store.
    std::filesystem::remove(Entry());
    AutomaticUpdate again(settings_, service_, std::u16string(kProgram));
    EXPECT_TRUE(again.IsEnabled());
    again.SetEnabled(false);
    // The first switch sees the second one's switch-off, because both share the store.
    EXPECT_FALSE(update_.IsEnabled());
    EXPECT_TRUE(service_.registrations.empty());

    // Any nonzero first handle reads as on, even one the service never handed out.
    settings_.WriteInt(stored::kSettings, stored::kSyncAuto, 7);
    EXPECT_TRUE(again.IsEnabled());
}

TEST_F(AutoUpdateTest, AFailedFirstRegistrationLeavesTheUpdateOffAndThePurgeFindsTheOthers) {
    // The first of the three registrations fails; the other two still go through.
    service_.failingEvents = {kSerialConnectionEvent};
    update_.SetEnabled(true);
    // Only the first handle marks the update as on, so with it missing nothing is stored.
    EXPECT_EQ(Stored(stored::kSyncAuto), -1); // never written
    EXPECT_FALSE(update_.IsEnabled());
    EXPECT_EQ(service_.registrations.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Entry())) << "no watcher for an update that is off";

    // Purge finds the two remaining registrations by listing the service.
    update_.Purge();
    EXPECT_TRUE(service_.registrations.empty());
}

TEST_F(AutoUpdateTest, PurgeRemovesEveryRegistrationOfTheProgramsFileInAnyCase) {
    // The same file name in another folder, in lower case or under a backslash path is removed; a
    // different file in the program's folder, another program and an empty path stay.
    for (const std::u16string_view path :
         {u"/opt/KVX Divaderar/KVX Divaderar", u"/home/u/bin/kvx divaderar",
          u"\\Program Files\\KVX Divaderar\\KVX Divaderar", u"/usr/bin/other",
          u"/opt/KVX Divaderar/other", u""})
        service_.Register(kSyncEndEvent, path, u"x");

    update_.Purge();
    EXPECT_EQ(Applications(),
              (std::vector<std::u16string>{u"/usr/bin/other", u"/opt/KVX Divaderar/other", u""}));
}

TEST_F(AutoUpdateTest, PurgeCancelsTheStoredRegistrationsEvenWhenListingFails) {
    update_.SetEnabled(true);
    ASSERT_TRUE(std::filesystem::exists(Entry()));
    // With listing unavailable, the stored handles are all Purge knows of.
    service_.listingFails = true;
    update_.Purge();
    // They are cancelled from the store, then zeroed, and the entry is removed, just as switching
    // off does.
    EXPECT_EQ(service_.cancelled, (std::vector<int32_t>{100, 101, 102}));
    for (const auto name : {stored::kSyncAuto, stored::kSyncAutoRndis, stored::kSyncAutoSyncEnd})
        EXPECT_EQ(Stored(name), 0);
    EXPECT_FALSE(std::filesystem::exists(Entry()));
}

TEST(FileNotificationServiceTest, KeepsRegistrationsAcrossInstancesOfTheProgram) {
    test::TempFolder folder;
    const auto file = folder / "config" / "Notifications";
    {
        // A fresh file hands out handles from 1.
        FileNotificationService service(file);
        EXPECT_EQ(service.ListHandles(), std::vector<int32_t>{});
        EXPECT_EQ(service.Register(9, u"/opt/Ä/KVX Divaderar", u"AppRunUpdateConnect"), 1);
        EXPECT_EQ(service.Register(14, u"/opt/b", u""), 2);
        // An application path containing a tab is refused with handle 0.
        EXPECT_EQ(service.Register(2, u"/opt/with\ttab", u""), 0);
    }
    {
        // A damaged line is passed over; the others stay.
        std::ofstream append(file, std::ios::app);
        // Written from outside the service as a line the reader cannot parse.
        append << "garbage line\n";
    }
    FileNotificationService service(file);
    // Reopening reads both registrations back from the file; the tab path was never written to it.
    EXPECT_EQ(service.ListHandles(), (std::vector<int32_t>{1, 2}));
    const auto first = service.Read(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->event, 9);
    // Non-ASCII text survives the round trip through the file.
    EXPECT_EQ(first->application, u"/opt/Ä/KVX Divaderar");
    EXPECT_EQ(first->arguments, u"AppRunUpdateConnect");

    service.Cancel(1);
    // Cancelling an unknown handle changes nothing.
    service.Cancel(77); // harmless
    EXPECT_EQ(service.ListHandles(), std::vector<int32_t>{2});
    EXPECT_FALSE(service.Read(1));
    // With handle 2 still present, the next handle is 3; the cancelled 1 is not handed out again.
    EXPECT_EQ(service.Register(9, u"/opt/c", u""), 3);
}

// A clock that only the run's sleeps move.
class ConnectRunTest : public testing::Test {
protected:
    // Clock start in seconds; each attempt is recorded as seconds after it.
    static constexpr int64_t kStart = 1'700'000'000;

    // Each callback works on this fixture: the clock reads whole seconds, a sleep adds
    // milliseconds, the peer counts as present from peerFrom_ on, each event pump is counted, and
    // each download attempt records its second and succeeds from the succeedAt_-th attempt on.
    ConnectUpdateSystem System() {
        return {
            [this] { return millis_ / 1000; },
            [this](int ms) { millis_ += ms; },
            [this] { return millis_ / 1000 >= peerFrom_; },
            [this] { ++eventsHandled_; },
            [this] {
                attempts_.push_back(millis_ / 1000 - kStart);
                return attempts_.size() >= succeedAt_;
            },
        };
    }

    int64_t millis_ = kStart * 1000;
    // The peer is present from the start by default.
    int64_t peerFrom_ = kStart;
    // By default the first attempt succeeds.
    size_t succeedAt_ = 1;
    std::vector<int64_t> attempts_;
    int eventsHandled_ = 0;
    test::TempFolder folder_;
    Registry hive_{folder_ / "user.db"};
    SettingsStore settings_{hive_};
};

TEST_F(ConnectRunTest, EndsAtOnceWithinSixHoursOfTheLastUpdate) {
    // Three hours ago is within six hours, so the run ends without sleeping or downloading.
    WriteLastCurrencyUpdate(settings_, kStart - 3 * 3600);
    EXPECT_FALSE(RunOnce(settings_, System()));
    EXPECT_TRUE(attempts_.empty());
    EXPECT_EQ(millis_, kStart * 1000);

    // Exactly six hours ago no longer holds the run back: the boundary itself updates.
    WriteLastCurrencyUpdate(settings_, kStart - 6 * 3600);
    EXPECT_TRUE(RunOnce(settings_, System()));
}

TEST_F(ConnectRunTest, ALastUpdateInTheFutureDoesNotHoldTheUpdateOff) {
    // A date a year ahead and both extreme values each let the update run.
    for (const int64_t stored : {kStart + 365 * 24 * 3600, INT64_MAX, INT64_MIN}) {
        WriteLastCurrencyUpdate(settings_, stored);
        EXPECT_TRUE(RunOnce(settings_, System())) << stored;
    }
}

TEST_F(ConnectRunTest, WaitsAMinuteForThePeerAndThenGivesUp) {
    // The peer appears only after 1000 s, which is far beyond the wait.
    peerFrom_ = kStart + 1000;
    EXPECT_FALSE(RunOnce(settings_, System()));
    EXPECT_TRUE(attempts_.empty());
    // The run gives up after about a minute, with up to two seconds more allowed.
    EXPECT_GE(millis_ / 1000 - kStart, 60);
    EXPECT_LE(millis_ / 1000 - kStart, 62);
    EXPECT_GT(eventsHandled_, 50); // the program's events keep moving meanwhile
}

TEST_F(ConnectRunTest, UpdatesOnceThePeerAppears) {
    // The peer appears at +10 s; the first download fails and the second one succeeds.
    peerFrom_ = kStart + 10;
    succeedAt_ = 2;
    EXPECT_TRUE(RunOnce(settings_, System()));
    ASSERT_EQ(attempts_.size(), 2u);
    // The first attempt comes no earlier than 12 s, which is two seconds after the peer appears.
    EXPECT_GE(attempts_[0], 12);
    // Retries come 2 s apart.
    EXPECT_EQ(attempts_[1] - attempts_[0], 2);
}

TEST_F(ConnectRunTest, RetriesAFailingDownloadEveryTwoSecondsForHalfAMinute) {
    // No attempt ever succeeds.
    succeedAt_ = 1000;
    EXPECT_FALSE(RunOnce(settings_, System()));
    // About 30 s of attempts every 2 s gives 15 to 17 of them, spanning at most 32 s.
    ASSERT_GE(attempts_.size(), 15u);
    ASSERT_LE(attempts_.size(), 17u);
    for (size_t i = 1; i < attempts_.size(); ++i)
        EXPECT_EQ(attempts_[i] - attempts_[i - 1], 2);
    EXPECT_LE(attempts_.back() - attempts_.front(), 32);
}

// The program started by a connection soon after an update: it ends without a
// window and without a download.
class CountingApp : public CDivaderarApp {
public:
    using CDivaderarApp::CDivaderarApp;
    // Counts the downloads instead of making them, and reports success.
    RatesUpdateResult UpdateCurrencyRates() override {
        ++updates;
        return Succeeded();
    }
    int updates = 0;
};

TEST(ConnectStartTest, AStartSoonAfterAnUpdateEndsAtOnce) {
    test::TempFolder folder;
    // Started with the connection argument that the registrations carry, and with every path
    // inside a temporary folder.
    CountingApp app(u"-x AppRunUpdateConnect",
                    StartupPaths{folder.Path().native() + "/", folder / "user.sqlite",
                                 folder / "local-machine.sqlite"});
    // The last update is three hours old, inside the six-hour window.
    WriteLastCurrencyUpdate(app.Settings(), CurrentUnixTime() - 3 * 3600);
    // False from InitInstance means the program ends at once.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.MainWindow(), nullptr);
}

} // namespace
} // namespace kvx
