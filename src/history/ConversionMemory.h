#pragma once

// What the program remembers of the user's conversions: the recent ones and the
// favourite pairs, kept in the settings store (sections "History" and
// "Favourites", one row a value) and read from it once. Each change is written
// whole in one transaction; when the store refuses it, the lists are read again,
// so that what is shown is what is stored. Rows whose units the catalogue no
// longer shows (a hidden unit, a custom unit removed) stay stored but are not
// listed, and come back when their units do.
//
// The window hands the writes to a thread of its own (WriteInBackground), since
// a commit waits for the disk; the lists in memory are then what counts, and a
// write that the store refuses is told on standard error only.

#include "catalogue/UnitCatalogue.h"
#include "history/RecentConversions.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kvx {

class RowWriter;
class SettingsStore;

// A row of the list that the empty find field shows, its units found.
struct RememberedRow {
    enum class Kind { Favourite, Recent };
    Kind kind = Kind::Recent;
    // The row's place in its own list.
    size_t place = 0;
    int rubric = 0;
    int from = 0;
    int to = 0;
    // Empty for a favourite.
    std::u16string entry;
    std::u16string result;
};

// The rows of a section, each place read in order; a value of another name, an
// empty one and one that does not parse are skipped.
RecentConversions ReadRecentConversions(const SettingsStore& settings);
FavouritePairs ReadFavouritePairs(const SettingsStore& settings);
// The section emptied and the rows written, whole or not at all.
bool WriteRecentConversions(SettingsStore& settings, const RecentConversions& recent);
bool WriteFavouritePairs(SettingsStore& settings, const FavouritePairs& favourites);

// The pair of two units of a rubric, by their keys.
ConversionPair PairOf(const Rubric& rubric, int from, int to);

class ConversionMemory {
public:
    explicit ConversionMemory(SettingsStore& settings);
    // Writes what is still to be written.
    ~ConversionMemory();
    ConversionMemory(const ConversionMemory&) = delete;
    ConversionMemory& operator=(const ConversionMemory&) = delete;

    // From now on the rows are written by a thread of their own, through a
    // connection of its own to the store's file.
    void WriteInBackground();
    // Returns once every change so far is in the store.
    void Flush();

    bool IsKept() const { return kept_; }
    // Turned off, the recent conversions are cleared and none is recorded; the
    // favourites stay.
    bool SetKept(bool keep);

    // Records a conversion shown with a result on `day` ("YYYY-MM-DD"), unless
    // the history is off or nothing was converted. False when the store refused it.
    bool Record(const Rubric& rubric, int from, int to, std::u16string entry, std::u16string result,
                std::u16string day);
    bool ClearRecent();

    bool IsFavourite(const Rubric& rubric, int from, int to) const;
    // Whether the pair is a favourite now.
    bool ToggleFavourite(const Rubric& rubric, int from, int to);
    bool MoveFavourite(size_t place, size_t to);

    bool Remove(const RememberedRow& row);

    // The favourites in their order, then the recent conversions, newest first:
    // only those whose units the catalogue shows.
    std::vector<RememberedRow> ListRows(const UnitCatalogue& catalogue) const;

    const RecentConversions& Recent() const { return recent_; }
    const FavouritePairs& Favourites() const { return favourites_; }

private:
    bool StoreRecent();
    bool StoreFavourites();

    SettingsStore& settings_;
    std::unique_ptr<RowWriter> writer_;
    bool kept_ = true;
    RecentConversions recent_;
    FavouritePairs favourites_;
};

} // namespace kvx
