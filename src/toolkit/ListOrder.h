#pragma once

// The order of sorted lists: alphabetical, without regard to case, with accented
// letters beside their base letters, the same whatever the user's locale, so that
// two lists filled with the same texts always agree position by position.

#include <QString>
#include <functional>

namespace kvx {

// Negative, zero or positive as a sorts before, with or after b.
int CompareListTexts(const QString& a, const QString& b);

// Where a new text goes in a sorted list of `count` texts: after every text that
// sorts with or before it, so equal texts keep their insertion order.
int SortedInsertPosition(int count, const std::function<QString(int)>& textAt, const QString& text);

// Whether `text` begins with `prefix`, without regard to case.
bool StartsWithIgnoringCase(const QString& text, const QString& prefix);

// The list's upper bound: adding beyond it fails, as a full list does.
inline constexpr int kMaxListEntries = 32767;
inline constexpr int kListError = -1;

} // namespace kvx
