#pragma once

// Writes rows of the settings store on a thread of its own, so that the window
// never waits for the disk: each commit of the store waits for its file to
// reach the disk, which takes milliseconds. The writer opens its own connection
// to the store's file. A section's rows are written whole, one transaction each,
// in the order they were handed over; rows handed over for a section before the
// earlier ones were written replace them, since only the newest count.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx {

class RowWriter {
public:
    // `keyPrefix` is the settings root ("Software\...\KVX Divaderar\") that
    // section names follow.
    RowWriter(std::filesystem::path storeFile, std::u16string keyPrefix);
    // Writes what is still to be written, then ends the thread.
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // The section emptied and the rows written as "Row0", "Row1", ...
    void Write(std::u16string section, std::vector<std::u16string> rows);
    // Returns once every row handed over has been written (or refused by the store).
    void Flush();

private:
    void Run();

    std::filesystem::path storeFile_;
    std::u16string keyPrefix_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::u16string, std::vector<std::u16string>> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kvx
