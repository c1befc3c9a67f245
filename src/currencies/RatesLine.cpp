/*
 * Builds the line shown beneath a conversion result. OlderRateOf picks the older rate behind the
 * pair, and TextFor fills the language's text for that rate's origin through the markers %C%, %S%
 * and %D%. DescribeRatesBehind then wraps that text in the old-rates text, with %L% and %N%, once
 * the rate's age in days passes RateOldAfterDays for its source. Built-in rates are flagged old as
 * they are, without the wrapper.
 */
#include "currencies/RatesLine.h"

#include "currencies/CurrencyRates.h"
#include "currencies/OfficialRates.h"
#include "currencies/RatesUpdate.h"
#include "language/LanguageLocale.h"
#include "language/LanguageModule.h"
#include "platform/Text.h"
#include "toolkit/QtText.h"

#include <string>

namespace kvx {

namespace {

constexpr uint16_t kEcbRatesText = 5030;
constexpr uint16_t kServerRatesText = 5031;
constexpr uint16_t kManualRateText = 5032;
constexpr uint16_t kManualRateOfUnknownDayText = 5033;
constexpr uint16_t kRatesOfUnknownDayText = 5034;
constexpr uint16_t kBuiltInRatesText = 5035;
constexpr uint16_t kOldRatesText = 5036;
constexpr uint16_t kImfRatesText = 5060;
constexpr uint16_t kUnRateText = 5061;
constexpr uint16_t kPeggedRateText = 5062;

// Any source other than the four named ones, such as a server's host, gets the server text.
uint16_t DownloadedRateTextId(std::string_view source) {
    if (source == kEcbSource)
        return kEcbRatesText;
    if (source == kImfSource)
        return kImfRatesText;
    if (source == kUnSource)
        return kUnRateText;
    if (source == kPegSource)
        return kPeggedRateText;
    return kServerRatesText;
}

// Replaces only the first occurrence of the marker; a text without it is left unchanged.
void ReplaceMarker(std::u16string& text, std::u16string_view marker, std::u16string_view by) {
    const size_t at = text.find(marker);
    if (at != std::u16string::npos)
        text.replace(at, marker.size(), by);
}

std::u16string FormatDay(const std::string& isoDay) {
    const QDate day = QDate::fromString(QString::fromStdString(isoDay), Qt::ISODate);
    return ToU16String(
        LanguageLocale().toString(day, ToQString(Language().GetText(kRatesDayFormatText))));
}

std::u16string TextFor(const RateBehind& rate) {
    LanguageModule& texts = Language();
    // An empty origin date means the day is unknown, so the %D% marker is left unfilled.
    const bool dayKnown = !rate.origin.date.empty();
    std::u16string text;
    switch (rate.origin.kind) {
    case RateOrigin::Kind::Base:
        return {};
    case RateOrigin::Kind::BuiltIn:
        text = texts.GetText(kBuiltInRatesText);
        break;
    case RateOrigin::Kind::Manual:
        text = texts.GetText(dayKnown ? kManualRateText : kManualRateOfUnknownDayText);
        ReplaceMarker(text, u"%C%", rate.code);
        break;
    case RateOrigin::Kind::Downloaded:
        // Returns the unknown-day text as it is, with neither %S% nor %C% filled.
        if (!dayKnown)
            return texts.GetText(kRatesOfUnknownDayText);
        text = texts.GetText(DownloadedRateTextId(rate.origin.source));
        ReplaceMarker(text, u"%S%", FromUtf8(rate.origin.source));
        ReplaceMarker(text, u"%C%", rate.code);
        break;
    }
    if (dayKnown)
        ReplaceMarker(text, u"%D%", FormatDay(rate.origin.date));
    return text;
}

} // namespace

std::optional<RatesLine> DescribeRatesBehind(const SettingsStore& settings,
                                             std::u16string_view fromCode,
                                             std::u16string_view toCode, int64_t now) {
    const std::optional<RateBehind> older = OlderRateOf(settings, fromCode, toCode);
    if (!older)
        return std::nullopt;
    RatesLine line{TextFor(*older), false};
    // The built-in rates say that they want updating in their own words.
    if (older->origin.kind == RateOrigin::Kind::BuiltIn) {
        line.old = true;
        return line;
    }
    const std::optional<int64_t> age = RateAgeInDays(older->origin.date, now);
    // A missing age or one within the limit keeps the plain line. If RateOldAfterDays gave 7, an
    // age of 8 would pass on to the old-rates text with %N% as "8".
    if (!age || *age <= RateOldAfterDays(older->origin.source))
        return line;
    std::u16string old = Language().GetText(kOldRatesText);
    // %L% embeds the whole plain description, so the old-rates text extends it rather than
    // replacing it.
    ReplaceMarker(old, u"%L%", line.text);
    ReplaceMarker(old, u"%N%", FromUtf8(std::to_string(*age)));
    return RatesLine{std::move(old), true};
}

} // namespace kvx
