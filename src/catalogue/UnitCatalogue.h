#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kvx {

inline constexpr int kRubricCount = 23;

// The fixed table of rubric codes. The position in this table is the rubric
// index: it never changes, the order the user sees is a separate permutation.
inline constexpr std::array<std::u16string_view, kRubricCount> RubricCode = {
    u"CNY", u"LEN", u"ARE", u"VOL", u"MAS", u"SPD", u"TMP", u"PSN", u"TME", u"ANG", u"NRJ", u"PWR",
    u"RAD", u"FCE", u"RSD", u"CPR", u"VSY", u"LUX", u"MAG", u"TQE", u"DEB", u"CON", u"CUS",
};

// The currency rubric, whose formulas are rewritten from the stored rates, and
// the rubric of the user's own units.
inline constexpr int kCurrencyRubric = 0;
inline constexpr int kCustomRubric = 22;

// The index of a rubric code, compared without regard to ASCII letter case.
std::optional<int> FindRubricIndex(std::u16string_view code);

// One unit: a name and two formulas in which "$" stands for the value. A plain
// fixed-size record that is copied as a whole. Every text lives NUL-terminated in
// a field of fixed width; a longer text is cut (counting UTF-16 code units) so
// that the terminator fits.
class UnitDef {
public:
    static constexpr size_t kNameWidth = 64;
    static constexpr size_t kFormulaWidth = 64;
    static constexpr size_t kExtraWidth = 6;

    std::u16string_view name() const { return textOf(name_); }
    std::u16string_view fromBase() const { return textOf(fromBase_); }
    std::u16string_view toBase() const { return textOf(toBase_); }
    std::u16string_view extra() const { return textOf(extra_); }
    int32_t hidden() const { return hidden_; }

    void setName(std::u16string_view text) { store(name_, text); }
    void setFromBase(std::u16string_view text) { store(fromBase_, text); }
    void setToBase(std::u16string_view text) { store(toBase_, text); }
    void setExtra(std::u16string_view text) { store(extra_, text); }
    void setHidden(int32_t hidden) { hidden_ = hidden; }

    // The sub-rubric the unit belongs to: the first character of extra minus '0'.
    // Nothing when extra is empty.
    std::optional<int> subRubricIndex() const;

    bool operator==(const UnitDef& other) const = default;

private:
    template <size_t N> static std::u16string_view textOf(const char16_t (&field)[N]) {
        const char16_t* end = std::char_traits<char16_t>::find(field, N, u'\0');
        return std::u16string_view(field, end ? static_cast<size_t>(end - field) : N);
    }
    template <size_t N> static void store(char16_t (&field)[N], std::u16string_view text) {
        const size_t length = text.size() < N - 1 ? text.size() : N - 1;
        text.copy(field, length);
        std::fill(field + length, field + N, u'\0');
    }

    char16_t name_[kNameWidth] = {};
    char16_t fromBase_[kFormulaWidth] = {};
    char16_t toBase_[kFormulaWidth] = {};
    int32_t hidden_ = 0;
    char16_t extra_[kExtraWidth] = {};
};

static_assert(std::is_trivially_copyable_v<UnitDef>);

// One rubric: its display name, its fixed code, its sub-rubric names and its units
// in the order the loader read them. Copying a rubric copies everything.
struct Rubric {
    std::u16string name;
    std::u16string code;
    std::vector<std::u16string> subRubrics;
    std::vector<UnitDef> units;

    // Drops the name, the sub-rubric names and the units; the code stays.
    void clear();
    void appendUnit(const UnitDef& unit) { units.push_back(unit); }

    int unitCount() const { return static_cast<int>(units.size()); }
    // A position outside the list is a programming error: std::out_of_range.
    const UnitDef& unitAt(int position) const { return units.at(checked(position)); }
    UnitDef& unitAt(int position) { return units.at(checked(position)); }

    int subRubricCount() const { return static_cast<int>(subRubrics.size()); }
    const std::u16string& subRubricAt(int position) const {
        return subRubrics.at(checked(position));
    }

    bool operator==(const Rubric& other) const = default;

private:
    // A negative position becomes a huge one, which at() rejects.
    static size_t checked(int position) { return static_cast<size_t>(position); }
};

// The 23 rubrics in index order; element i carries the code of row i of RubricCode.
class UnitCatalogue {
public:
    UnitCatalogue();

    // An index outside 0 to 22 is a programming error: std::out_of_range.
    Rubric& operator[](int index) { return rubrics_.at(static_cast<size_t>(index)); }
    const Rubric& operator[](int index) const { return rubrics_.at(static_cast<size_t>(index)); }

    std::optional<int> indexOf(std::u16string_view code) const { return FindRubricIndex(code); }

    std::array<Rubric, kRubricCount>& rubrics() { return rubrics_; }
    const std::array<Rubric, kRubricCount>& rubrics() const { return rubrics_; }

private:
    std::array<Rubric, kRubricCount> rubrics_;
};

} // namespace kvx
