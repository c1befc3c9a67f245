#include "currencies/SourceOutcomeText.h"

#include "platform/Text.h"

#include <algorithm>

namespace kvx {

namespace {

void Replace(std::u16string& text, std::u16string_view marker, std::u16string_view by) {
    if (const size_t at = text.find(marker); at != std::u16string::npos)
        text.replace(at, marker.size(), by);
}

uint16_t FailureTextId(RatesUpdateFailure failure) {
    switch (failure) {
    case RatesUpdateFailure::NoConnection:
        return kSourceNoConnectionText;
    case RatesUpdateFailure::UnusableAnswer:
        return kSourceUnusableAnswerText;
    default:
        return kSourceNotUpdatedText;
    }
}

} // namespace

std::u16string DescribeSourceOutcome(const SourceOutcome& outcome,
                                     const std::function<std::u16string(uint16_t)>& text,
                                     const std::function<std::u16string(const std::string&)>& day) {
    std::u16string line =
        text(outcome.failure ? FailureTextId(*outcome.failure) : kSourceRatesText);
    Replace(line, u"%S%", FromUtf8(outcome.source));
    Replace(line, u"%N%", FromUtf8(std::to_string(outcome.rates)));
    Replace(line, u"%D%", outcome.date.empty() ? std::u16string(u"?") : day(outcome.date));
    return line;
}

bool IsPartialUpdate(const std::vector<SourceOutcome>& outcomes) {
    const auto succeeded = [](const SourceOutcome& outcome) { return !outcome.failure; };
    return std::any_of(outcomes.begin(), outcomes.end(), succeeded) &&
           !std::all_of(outcomes.begin(), outcomes.end(), succeeded);
}

} // namespace kvx
