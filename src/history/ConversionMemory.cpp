#include "history/ConversionMemory.h"

#include "history/RowWriter.h"
#include "history/UnitKeys.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace kvx {

namespace {

// The place of a value named "Row<digits>"; nothing for any other name.
std::optional<int> PlaceOfRow(std::u16string_view name) {
    if (!name.starts_with(stored::kRowPrefix))
        return std::nullopt;
    const std::u16string_view digits = name.substr(stored::kRowPrefix.size());
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    std::string ascii;
    for (const char16_t ch : digits) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        ascii += static_cast<char>(ch);
    }
    int place = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), place);
    return place;
}

// The section's rows in the order of their places, each parsed; at most `bound`
// of those that parse, since a foreign program may have written thousands.
template <typename Row, typename Parse>
std::vector<Row> ReadRows(const SettingsStore& settings, std::u16string_view section, size_t bound,
                          Parse parse) {
    std::vector<std::pair<int, std::u16string>> named;
    for (std::u16string& name : settings.ValueNames(section))
        if (const auto place = PlaceOfRow(name))
            named.emplace_back(*place, std::move(name));
    std::ranges::sort(named, {}, &std::pair<int, std::u16string>::first);
    const Registry::StringValues values = settings.ReadStringValues(section);
    std::vector<Row> rows;
    for (const auto& [place, name] : named) {
        if (rows.size() >= bound)
            break;
        const auto text = values.Find(name);
        if (!text)
            continue;
        if (auto row = parse(*text))
            rows.push_back(std::move(*row));
    }
    return rows;
}

std::vector<std::u16string> RowTexts(const RecentConversions& recent) {
    std::vector<std::u16string> texts;
    for (const RecentConversion& row : recent.Rows())
        if (auto text = FormatConversionRow(row))
            texts.push_back(std::move(*text));
    return texts;
}

std::vector<std::u16string> RowTexts(const FavouritePairs& favourites) {
    std::vector<std::u16string> texts;
    for (const ConversionPair& pair : favourites.Rows())
        texts.push_back(FormatPairRow(pair));
    return texts;
}

bool WriteRows(SettingsStore& settings, std::u16string_view section,
               const std::vector<std::u16string>& rows) {
    const std::u16string key = settings.Root() + u"\\" + std::u16string(section);
    return settings
        .WriteInOneTransaction([&] {
            if (!settings.RemoveSection(key))
                return false;
            for (size_t place = 0; place < rows.size(); ++place)
                if (!settings.WriteString(
                        section, stored::Numbered(stored::kRowPrefix, static_cast<int>(place)),
                        rows[place]))
                    return false;
            return true;
        })
        .HasValue();
}

} // namespace

RecentConversions ReadRecentConversions(const SettingsStore& settings) {
    return RecentConversions(ReadRows<RecentConversion>(
        settings, stored::kHistory, kMostRecentConversions,
        [](std::u16string_view text) { return ParseConversionRow(text); }));
}

FavouritePairs ReadFavouritePairs(const SettingsStore& settings) {
    return FavouritePairs(
        ReadRows<ConversionPair>(settings, stored::kFavourites, kMostFavouritePairs,
                                 [](std::u16string_view text) { return ParsePairRow(text); }));
}

bool WriteRecentConversions(SettingsStore& settings, const RecentConversions& recent) {
    return WriteRows(settings, stored::kHistory, RowTexts(recent));
}

bool WriteFavouritePairs(SettingsStore& settings, const FavouritePairs& favourites) {
    return WriteRows(settings, stored::kFavourites, RowTexts(favourites));
}

ConversionPair PairOf(const Rubric& rubric, int from, int to) {
    return {rubric.code, KeyOfUnit(rubric, from), KeyOfUnit(rubric, to)};
}

ConversionMemory::ConversionMemory(SettingsStore& settings)
    : settings_(settings), kept_(settings.Read(stored::KeepHistory()) != 0),
      recent_(ReadRecentConversions(settings)), favourites_(ReadFavouritePairs(settings)) {}

ConversionMemory::~ConversionMemory() = default;

void ConversionMemory::WriteInBackground() {
    if (!writer_)
        writer_ = std::make_unique<RowWriter>(settings_.StoreFile(), settings_.Root() + u"\\");
}

void ConversionMemory::Flush() {
    if (writer_)
        writer_->Flush();
}

bool ConversionMemory::SetKept(bool keep) {
    // The rows still to be written would come after the history was cleared.
    Flush();
    const bool written =
        settings_
            .WriteInOneTransaction([&] {
                if (!settings_.Write(stored::KeepHistory(), keep ? 1 : 0))
                    return false;
                return keep || WriteRecentConversions(settings_, RecentConversions());
            })
            .HasValue();
    if (!written)
        return false;
    kept_ = keep;
    if (!keep)
        recent_.Clear();
    return true;
}

bool ConversionMemory::Record(const Rubric& rubric, int from, int to, std::u16string entry,
                              std::u16string result, std::u16string day) {
    if (!kept_ || entry.empty() || result.empty())
        return true;
    RecentConversion conversion{PairOf(rubric, from, to), std::move(entry), std::move(result),
                                std::move(day)};
    // A conversion that no row can hold (a control character pasted into the
    // entry) is not kept rather than kept changed.
    if (!FormatConversionRow(conversion))
        return true;
    recent_.Record(std::move(conversion));
    return StoreRecent();
}

bool ConversionMemory::ClearRecent() {
    recent_.Clear();
    return StoreRecent();
}

bool ConversionMemory::IsFavourite(const Rubric& rubric, int from, int to) const {
    return favourites_.Contains(PairOf(rubric, from, to));
}

bool ConversionMemory::ToggleFavourite(const Rubric& rubric, int from, int to) {
    favourites_.Toggle(PairOf(rubric, from, to));
    StoreFavourites();
    return IsFavourite(rubric, from, to);
}

bool ConversionMemory::MoveFavourite(size_t place, size_t to) {
    return favourites_.Move(place, to) && StoreFavourites();
}

bool ConversionMemory::Remove(const RememberedRow& row) {
    if (row.kind == RememberedRow::Kind::Favourite)
        return favourites_.Remove(row.place) && StoreFavourites();
    return recent_.Remove(row.place) && StoreRecent();
}

std::vector<RememberedRow> ConversionMemory::ListRows(const UnitCatalogue& catalogue) const {
    std::vector<RememberedRow> rows;
    const auto add = [&](RememberedRow::Kind kind, size_t place, const ConversionPair& pair,
                         const std::u16string& entry, const std::u16string& result) {
        const std::optional<int> rubric = catalogue.IndexOf(pair.rubric);
        if (!rubric)
            return;
        const Rubric& units = catalogue[*rubric];
        const std::optional<int> from = FindUnitByKey(units, pair.from);
        const std::optional<int> to = FindUnitByKey(units, pair.to);
        if (!from || !to)
            return;
        rows.push_back({kind, place, *rubric, *from, *to, entry, result});
    };
    const std::u16string none;
    for (size_t place = 0; place < favourites_.Rows().size(); ++place)
        add(RememberedRow::Kind::Favourite, place, favourites_.Rows()[place], none, none);
    for (size_t place = 0; place < recent_.Rows().size(); ++place) {
        const RecentConversion& row = recent_.Rows()[place];
        add(RememberedRow::Kind::Recent, place, row.pair, row.entry, row.result);
    }
    return rows;
}

bool ConversionMemory::StoreRecent() {
    if (writer_) {
        writer_->Write(std::u16string(stored::kHistory), RowTexts(recent_));
        return true;
    }
    if (WriteRecentConversions(settings_, recent_))
        return true;
    recent_ = ReadRecentConversions(settings_);
    return false;
}

bool ConversionMemory::StoreFavourites() {
    if (writer_) {
        writer_->Write(std::u16string(stored::kFavourites), RowTexts(favourites_));
        return true;
    }
    if (WriteFavouritePairs(settings_, favourites_))
        return true;
    favourites_ = ReadFavouritePairs(settings_);
    return false;
}

} // namespace kvx
