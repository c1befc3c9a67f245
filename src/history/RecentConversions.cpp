/*
 * Holds the two bounded lists in memory: recent conversions, newest first with one row per pair,
 * and favourite pairs without repeats. Both constructors clean a list read from elsewhere through
 * WithoutRepeatedPairs, and Record, Toggle, Move and Remove keep the same rules afterwards.
 */
#include "history/RecentConversions.h"

#include <algorithm>
#include <utility>

namespace kvx {

namespace {

template <typename Row, typename PairOf>
std::vector<Row> WithoutRepeatedPairs(std::vector<Row> rows, size_t bound, PairOf pairOf) {
    std::vector<Row> kept;
    for (Row& row : rows) {
        if (kept.size() >= bound)
            break;
        const bool seen = std::ranges::any_of(
            kept, [&](const Row& earlier) { return pairOf(earlier) == pairOf(row); });
        if (!seen)
            kept.push_back(std::move(row));
    }
    return kept;
}

} // namespace

RecentConversions::RecentConversions(std::vector<RecentConversion> newestFirst)
    : rows_(WithoutRepeatedPairs(std::move(newestFirst), kMostRecentConversions,
                                 [](const RecentConversion& row) { return row.pair; })) {}

void RecentConversions::Record(RecentConversion conversion) {
    // Erasing the pair before inserting keeps one row per pair, so the list grows by at most one
    // and the resize drops at most the oldest row.
    std::erase_if(rows_, [&](const RecentConversion& row) { return row.pair == conversion.pair; });
    rows_.insert(rows_.begin(), std::move(conversion));
    if (rows_.size() > kMostRecentConversions)
        rows_.resize(kMostRecentConversions);
}

bool RecentConversions::Remove(size_t place) {
    if (place >= rows_.size())
        return false;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place));
    return true;
}

FavouritePairs::FavouritePairs(std::vector<ConversionPair> pairs)
    : rows_(WithoutRepeatedPairs(std::move(pairs), kMostFavouritePairs,
                                 [](const ConversionPair& pair) { return pair; })) {}

bool FavouritePairs::Contains(const ConversionPair& pair) const {
    return std::ranges::find(rows_, pair) != rows_.end();
}

bool FavouritePairs::Toggle(const ConversionPair& pair) {
    // std::erase returns how many rows it removed; a pair that was marked is now unmarked, so the
    // result is false.
    if (std::erase(rows_, pair) > 0)
        return false;
    if (rows_.size() >= kMostFavouritePairs)
        return false;
    rows_.push_back(pair);
    return true;
}

bool FavouritePairs::Move(size_t place, size_t to) {
    if (place >= rows_.size() || to >= rows_.size() || place == to)
        return false;
    const auto at = [this](size_t index) {
        return rows_.begin() + static_cast<std::ptrdiff_t>(index);
    };
    // Rotation keeps the other rows in their order: A B C D with Move(0, 2) gives B C A D, and
    // Move(3, 1) gives A D B C.
    if (place < to)
        std::rotate(at(place), at(place + 1), at(to + 1));
    else
        std::rotate(at(to), at(place), at(place + 1));
    return true;
}

bool FavouritePairs::Remove(size_t place) {
    if (place >= rows_.size())
        return false;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place));
    return true;
}

} // namespace kvx
