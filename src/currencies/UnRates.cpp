#include "currencies/UnRates.h"

#include "currencies/ExpatLibrary.h"
#include "currencies/RateValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace kvx {

namespace {

constexpr std::string_view kRoot = "UN_OPERATIONAL_RATES_DATASET";
constexpr std::string_view kRecord = "UN_OPERATIONAL_RATES";

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "01 Oct 2026" as "2026-10-01"; empty when unreadable.
std::string IsoDateOf(std::string_view text) {
    if (text.size() != 11 || text[2] != ' ' || text[6] != ' ')
        return {};
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(3, 3));
    unsigned day = 0;
    unsigned year = 0;
    const auto [dayEnd, dayError] = std::from_chars(text.data(), text.data() + 2, day);
    const auto [yearEnd, yearError] = std::from_chars(text.data() + 7, text.data() + 11, year);
    if (month == kMonths.end() || dayError != std::errc() || dayEnd != text.data() + 2 ||
        yearError != std::errc() || yearEnd != text.data() + 11)
        return {};
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", year,
                  static_cast<unsigned>(month - kMonths.begin() + 1), day);
    return IsIsoDate(iso) ? std::string(iso) : std::string();
}

bool IsCurrencyCode(std::string_view code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Collects the records while expat reads the document. Only the text of a
// record's own fields is kept; whatever else lies between the elements (the
// schema, white space, the stray "\r\n" the service writes after it) is ignored.
struct Reader {
    XML_Parser parser = nullptr;
    decltype(&XML_StopParser) stop = nullptr;
    int depth = 0;
    bool rootSeen = false;
    bool inRecord = false;
    std::string field; // the field of the record being read, or empty
    std::string text;
    std::string code, date, rate;
    bool failed = false;
    std::vector<UnQuote> quotes;
    std::map<std::string, size_t> byCode;

    void Fail() {
        failed = true;
        stop(parser, XML_FALSE);
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char**) {
        auto* reader = static_cast<Reader*>(data);
        ++reader->depth;
        if (reader->depth == 1) {
            reader->rootSeen = true;
            if (name != kRoot)
                reader->Fail();
            return;
        }
        if (reader->depth == 2 && name == kRecord) {
            reader->inRecord = true;
            reader->code.clear();
            reader->date.clear();
            reader->rate.clear();
        } else if (reader->depth == 3 && reader->inRecord) {
            reader->field = name;
            reader->text.clear();
        }
    }

    static void OnEnd(void* data, const XML_Char*) {
        auto* reader = static_cast<Reader*>(data);
        if (reader->depth == 3 && reader->inRecord) {
            const std::string value(Trimmed(reader->text));
            if (reader->field == "f_curr_code")
                reader->code = value;
            else if (reader->field == "eff_date")
                reader->date = value;
            else if (reader->field == "rate")
                reader->rate = value;
            reader->field.clear();
        } else if (reader->depth == 2 && reader->inRecord) {
            reader->inRecord = false;
            reader->AddRecord();
        }
        --reader->depth;
    }

    static void OnText(void* data, const XML_Char* text, int length) {
        auto* reader = static_cast<Reader*>(data);
        if (reader->depth == 3 && reader->inRecord && !reader->field.empty())
            reader->text.append(text, static_cast<size_t>(length));
    }

    // A document type could declare entities that expand without bound.
    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Reader*>(data)->Fail();
    }

    void AddRecord() {
        const std::string iso = IsoDateOf(date);
        const auto perDollar = ReadRateValue(rate);
        if (!IsCurrencyCode(code) || iso.empty() || !perDollar) {
            Fail();
            return;
        }
        const auto [at, added] = byCode.try_emplace(code, quotes.size());
        if (added) {
            quotes.push_back({code, *perDollar, iso});
            return;
        }
        // A newer day replaces the quote; "YYYY-MM-DD" days compare as text.
        UnQuote& quote = quotes[at->second];
        if (iso > quote.date)
            quote = {code, *perDollar, iso};
    }
};

} // namespace

std::optional<std::vector<UnQuote>> ReadUnRates(std::string_view document) {
    const ExpatLibrary* expat = LoadExpat();
    if (!expat || document.size() > static_cast<size_t>(INT_MAX))
        return std::nullopt;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        expat->parserCreate(nullptr), expat->parserFree);
    if (!parser)
        return std::nullopt;
    Reader reader;
    reader.parser = parser.get();
    reader.stop = expat->stopParser;
    expat->setUserData(parser.get(), &reader);
    expat->setElementHandler(parser.get(), &Reader::OnStart, &Reader::OnEnd);
    expat->setCharacterDataHandler(parser.get(), &Reader::OnText);
    expat->setStartDoctypeDeclHandler(parser.get(), &Reader::OnDoctype);
    // Parsed in one piece, as final: an unfinished document is an error.
    const XML_Status status =
        expat->parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE);
    if (status != XML_STATUS_OK || reader.failed || !reader.rootSeen || reader.quotes.empty())
        return std::nullopt;
    return std::move(reader.quotes);
}

std::vector<QuotedRate> UnRatesInEuros(const std::vector<UnQuote>& quotes, double dollarEuros) {
    std::vector<QuotedRate> rates;
    for (const UnQuote& quote : quotes) {
        const double euros = dollarEuros / quote.perDollar;
        if (euros >= kSmallestRate && euros <= kLargestRate)
            rates.push_back({quote.code, euros, quote.date});
    }
    return rates;
}

} // namespace kvx
