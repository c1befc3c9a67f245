/*
 * Hands section rows from the calling thread to a worker thread. Write replaces a section's
 * pending rows under the mutex. Run takes the whole map at once and writes it outside the lock.
 * Flush and the destructor wait on the same condition variable.
 */
#include "history/RowWriter.h"

#include "platform/Registry.h"
#include "settings/StoredNames.h"

#include <cstdio>
#include <utility>

namespace kvx {

RowWriter::RowWriter(std::filesystem::path storeFile, std::u16string keyPrefix)
    : storeFile_(std::move(storeFile)), keyPrefix_(std::move(keyPrefix)),
      thread_([this] { Run(); }) {}

RowWriter::~RowWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowWriter::Write(std::u16string section, std::vector<std::u16string> rows) {
    {
        std::lock_guard lock(mutex_);
        pending_[std::move(section)] = std::move(rows);
    }
    changed_.notify_all();
}

void RowWriter::Flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void RowWriter::Run() {
    // Opened on this thread, which alone uses the connection.
    Registry store(storeFile_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // Pending rows are written before stopping takes effect: the loop returns only when
        // stopping is set and nothing is left.
        if (pending_.empty())
            return;
        auto sections = std::exchange(pending_, {});
        // writing_ is set before the lock is released, so a Flush woken in between cannot see an
        // empty map and return before the rows are in the store.
        writing_ = true;
        lock.unlock();
        // The sections go in the map's order of names, each in its own transaction, so a refused
        // section does not undo another.
        for (const auto& [section, rows] : sections) {
            const std::u16string key = keyPrefix_ + section;
            const bool written =
                store
                    .WriteInOneTransaction([&] {
                        if (!store.RemoveKey(key))
                            return false;
                        for (size_t place = 0; place < rows.size(); ++place)
                            if (!store.WriteString(
                                    key,
                                    stored::Numbered(stored::kRowPrefix, static_cast<int>(place)),
                                    rows[place]))
                                return false;
                        return true;
                    })
                    .HasValue();
            // Nobody waits for these rows: a refused write is told where the
            // program's other unattended failures are.
            if (!written)
                std::fprintf(stderr, "the history of conversions could not be written to %s\n",
                             storeFile_.c_str());
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

} // namespace kvx
