#include "currencies/CurrencyRates.h"

#include "catalogue/UnitCatalogue.h"
#include "currencies/RatesUpdate.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <system_error>

namespace kvx {

namespace {

// A formula is "$/" or "$*" and the rate, in a field of 63 characters.
constexpr size_t kRateTextWidth = UnitDef::kFormulaWidth - 1 - 2;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsNumberCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
           c == u'-';
}

// The shortest text that reads back as the same value.
std::u16string ShortestText(double value) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error != std::errc())
        return {};
    return std::u16string(digits, end);
}

} // namespace

std::optional<RateNumber> ReadRateNumber(std::u16string_view rate) {
    size_t start = 0;
    while (start < rate.size() && IsBlank(rate[start]))
        ++start;
    size_t digitsStart = start;
    if (digitsStart < rate.size() && (rate[digitsStart] == u'+' || rate[digitsStart] == u'-'))
        ++digitsStart;
    // Only decimal numbers: no "inf", "nan" or hexadecimal forms.
    if (digitsStart == rate.size() ||
        !((rate[digitsStart] >= u'0' && rate[digitsStart] <= u'9') || rate[digitsStart] == u'.'))
        return std::nullopt;

    // The candidate characters as ASCII; the parser decides how many of them form
    // the number ("0.75e" is 0.75, "1.5e2" is 150).
    std::string ascii;
    for (size_t i = digitsStart; i < rate.size() && IsNumberCharacter(rate[i]); ++i)
        ascii.push_back(static_cast<char>(rate[i]));
    double magnitude = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), magnitude);
    if (error != std::errc() || !std::isfinite(magnitude))
        return std::nullopt;

    const size_t used = static_cast<size_t>(end - ascii.data());
    const bool negative = rate[start] == u'-';
    return RateNumber{negative ? -magnitude : magnitude,
                      rate.substr(start, digitsStart - start + used)};
}

std::optional<std::u16string> UsableRateText(std::u16string_view stored) {
    const auto number = ReadRateNumber(stored);
    if (!number || number->value == 0)
        return std::nullopt;
    std::u16string_view rate = stored;
    if (rate.front() == kManualRateMark)
        rate.remove_prefix(1);
    const auto unmarked = ReadRateNumber(rate);
    if (!unmarked || unmarked->value <= 0)
        return std::nullopt;

    std::u16string_view text = unmarked->text;
    if (text.front() == u'+')
        text.remove_prefix(1);
    // Cutting a longer number would change its value (an exponent cut off, an
    // integer part shortened): it is written in its shortest exact form instead.
    if (text.size() > kRateTextWidth)
        return ShortestText(unmarked->value);
    return std::u16string(text);
}

void ApplyCurrencyRates(Rubric& currencies, const SettingsStore& settings) {
    // The rates in one read: a read per currency cost every start of kvx more than
    // all its other settings together.
    const Registry::StringValues rates =
        settings.ReadStringValues(stored::CurrencyRate(u"").section);
    for (UnitDef& unit : currencies.units) {
        const stored::Value<std::u16string> value = stored::CurrencyRate(unit.Extra());
        const std::u16string_view stored =
            rates.Find(value.name).value_or(std::u16string_view(value.fallback));
        const auto rate = UsableRateText(stored);
        if (!rate)
            continue;
        unit.SetFromBase(u"$/" + *rate);
        unit.SetToBase(u"$*" + *rate);
    }
}

RateOrigin RateOriginOf(const SettingsStore& settings, std::u16string_view code) {
    if (EqualsIgnoringAsciiCase(code, kBaseCurrencyCode))
        return {RateOrigin::Kind::Base, {}, {}};
    const std::u16string stored = settings.Read(stored::CurrencyRate(code));
    if (!UsableRateText(stored))
        return {RateOrigin::Kind::BuiltIn, std::string(kBuiltInRatesDate),
                std::string(kRatesSourceBuiltIn)};
    // Dates are checked on reading: a damaged value reads as unknown.
    const auto day = [](const std::u16string& text) {
        std::string date = ToUtf8(text);
        return IsIsoDate(date) ? date : std::string();
    };
    if (stored.front() == kManualRateMark)
        return {RateOrigin::Kind::Manual, day(settings.Read(stored::RateDate(code))),
                std::string(kRatesSourceByHand)};
    // Only the rate's own day and source: the last update's need not be this
    // rate's (one that it left out, one typed without the manual mark, one that a
    // store of an older version holds), and a rate of unknown age says so.
    std::string date = day(settings.Read(stored::RateDate(code)));
    std::string source = ToUtf8(settings.Read(stored::RateSource(code)));
    if (date.empty() || source.empty())
        return {RateOrigin::Kind::Downloaded, {}, {}};
    return {RateOrigin::Kind::Downloaded, std::move(date), std::move(source)};
}

std::optional<RateBehind> OlderRateOf(const SettingsStore& settings, std::u16string_view fromCode,
                                      std::u16string_view toCode) {
    // Days written "YYYY-MM-DD" compare as text.
    const auto isOlder = [](const RateOrigin& a, const RateOrigin& b) {
        return a.date.empty() ? !b.date.empty() : !b.date.empty() && a.date < b.date;
    };
    std::optional<RateBehind> older;
    for (const std::u16string_view code : {fromCode, toCode}) {
        RateOrigin origin = RateOriginOf(settings, code);
        if (origin.kind == RateOrigin::Kind::Base)
            continue;
        if (!older || isOlder(origin, older->origin))
            older = RateBehind{std::u16string(code), std::move(origin)};
    }
    return older;
}

int64_t RateOldAfterDays(std::string_view source) {
    return source == "UN" ? kMonthlyRateOldAfterDays : kRateOldAfterDays;
}

std::optional<int64_t> RateAgeInDays(std::string_view date, int64_t now) {
    if (!IsIsoDate(date))
        return std::nullopt;
    int parts[3] = {};
    std::from_chars(date.data(), date.data() + 4, parts[0]);
    std::from_chars(date.data() + 5, date.data() + 7, parts[1]);
    std::from_chars(date.data() + 8, date.data() + 10, parts[2]);
    using namespace std::chrono;
    const sys_days then{year(parts[0]) / month(static_cast<unsigned>(parts[1])) /
                        day(static_cast<unsigned>(parts[2]))};
    const auto today = floor<days>(sys_seconds{seconds{now}});
    return (today - then).count();
}

} // namespace kvx
