#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Rubrics by their indexes: the ones a catalogue is built with when a request
// needs no others.
using RubricSet = std::bitset<kRubricCount>;

inline RubricSet AllRubrics() {
    return RubricSet().set();
}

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

    std::u16string_view Name() const { return TextOf(name_); }
    std::u16string_view FromBase() const { return TextOf(fromBase_); }
    std::u16string_view ToBase() const { return TextOf(toBase_); }
    std::u16string_view Extra() const { return TextOf(extra_); }
    int32_t Hidden() const { return hidden_; }

    void SetName(std::u16string_view text) { StoreField(name_, text); }
    void SetFromBase(std::u16string_view text) { StoreField(fromBase_, text); }
    void SetToBase(std::u16string_view text) { StoreField(toBase_, text); }
    void SetExtra(std::u16string_view text) { StoreField(extra_, text); }
    void SetHidden(int32_t hidden) { hidden_ = hidden; }

    // The sub-rubric the unit belongs to: the first character of extra minus '0'.
    // Nothing when extra is empty.
    std::optional<int> SubRubricIndex() const;

    bool operator==(const UnitDef& other) const = default;

private:
    template <size_t N> static std::u16string_view TextOf(const char16_t (&field)[N]) {
        const char16_t* end = std::char_traits<char16_t>::find(field, N, u'\0');
        return std::u16string_view(field, end ? static_cast<size_t>(end - field) : N);
    }
    template <size_t N> static void StoreField(char16_t (&field)[N], std::u16string_view text) {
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
    // The symbols of the unit at the same position. UnitDef is a fixed-size record,
    // so they live here; the list may be shorter than units (the user's own units
    // appended later have none).
    std::vector<std::vector<std::u16string>> symbols;
    // The position of the first unit read from the user's custom units file; the
    // units before it are the definitions file's. Nothing when the file added none.
    std::optional<int> firstCustomUnit;
    // The word that tells a custom unit from a built-in one of the same name:
    // "Foot (custom)".
    std::u16string customWord = u"custom";

    // Drops the name, the sub-rubric names, the units and their symbols and where
    // the custom ones begin; the code and the custom word stay.
    void Clear();
    void AppendUnit(const UnitDef& unit) { units.push_back(unit); }

    int UnitCount() const { return static_cast<int>(units.size()); }
    // A position outside the list is a programming error: std::out_of_range.
    const UnitDef& UnitAt(int position) const { return units.at(Checked(position)); }
    UnitDef& UnitAt(int position) { return units.at(Checked(position)); }

    // The symbols of a unit; none for a position without any, inside the list or not.
    std::span<const std::u16string> SymbolsAt(int position) const;
    // The position of the unit one of whose symbols is exactly the text, letter
    // case included ("mm" is not "Mm").
    std::optional<int> FindSymbol(std::u16string_view text) const;

    bool IsCustom(int position) const { return firstCustomUnit && position >= *firstCustomUnit; }
    // A custom unit whose name (without regard to case) is that of a built-in unit
    // of this rubric: it is shown and named as "Name (custom)".
    bool ShadowsBuiltIn(int position) const;
    // The name that tells the unit apart within its rubric: the catalogue's name,
    // or "Name (custom)" for a custom unit that shadows a built-in one.
    std::u16string DistinctName(int position) const;

    int SubRubricCount() const { return static_cast<int>(subRubrics.size()); }
    const std::u16string& SubRubricAt(int position) const {
        return subRubrics.at(Checked(position));
    }

    bool operator==(const Rubric& other) const = default;

private:
    // A negative position becomes a huge one, which at() rejects.
    static size_t Checked(int position) { return static_cast<size_t>(position); }
};

// The 23 rubrics in index order; element i carries the code of row i of RubricCode.
class UnitCatalogue {
public:
    UnitCatalogue();

    // An index outside 0 to 22 is a programming error: std::out_of_range.
    Rubric& operator[](int index) { return rubrics_.at(static_cast<size_t>(index)); }
    const Rubric& operator[](int index) const { return rubrics_.at(static_cast<size_t>(index)); }

    std::optional<int> IndexOf(std::u16string_view code) const { return FindRubricIndex(code); }

    std::array<Rubric, kRubricCount>& Rubrics() { return rubrics_; }
    const std::array<Rubric, kRubricCount>& Rubrics() const { return rubrics_; }

private:
    std::array<Rubric, kRubricCount> rubrics_;
};

} // namespace kvx
