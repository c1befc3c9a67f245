#pragma once

// The recent conversions, newest first, and the favourite pairs, in the order the
// user marked them or moved them to. Both are lists of plain rows; the store and
// the catalogue come in HistoryStore.h.

#include "history/HistoryRows.h"

#include <cstddef>
#include <vector>

namespace kvx {

inline constexpr size_t kMostRecentConversions = 50;
// Far more than a list that a person reads; only a damaged store comes near it.
inline constexpr size_t kMostFavouritePairs = 100;

class RecentConversions {
public:
    RecentConversions() = default;
    // Rows beyond the newest kMostRecentConversions are dropped, and so is a
    // later row of a pair already listed.
    explicit RecentConversions(std::vector<RecentConversion> newestFirst);

    // The conversion goes to the top; an earlier conversion of the same pair
    // leaves the list, as does the oldest row beyond the bound.
    void Record(RecentConversion conversion);
    bool Remove(size_t place);
    void Clear() { rows_.clear(); }

    const std::vector<RecentConversion>& Rows() const { return rows_; }

private:
    std::vector<RecentConversion> rows_;
};

class FavouritePairs {
public:
    FavouritePairs() = default;
    // As for RecentConversions: a repeated pair counts once, and the list is bounded.
    explicit FavouritePairs(std::vector<ConversionPair> pairs);

    bool Contains(const ConversionPair& pair) const;
    // Marks the pair, at the end, or unmarks it. Whether it is marked now; a new
    // pair beyond the bound is not marked.
    bool Toggle(const ConversionPair& pair);
    // The row taken out and put in at the place `to`, the rows between moving
    // up or down by one; false for a place that is not there.
    bool Move(size_t place, size_t to);
    bool Remove(size_t place);

    const std::vector<ConversionPair>& Rows() const { return rows_; }

private:
    std::vector<ConversionPair> rows_;
};

} // namespace kvx
