#include "currencies/OfficialRates.h"

#include "currencies/CurrencyRates.h"
#include "currencies/ImfRates.h"
#include "currencies/KnownCurrencyCodes.h"
#include "currencies/UnRates.h"
#include "platform/Cancellation.h"
#include "platform/Expected.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace kvx {

namespace {

// Each unit of the currency is worth `denominator / numerator` of the anchor.
struct Peg {
    std::string_view code;
    double numerator;
    double denominator;
};
// Fixed by law against the euro: units per `denominator` euros.
constexpr Peg kEuroPegs[] = {
    {"XOF", 655.957, 1},   // West African CFA franc
    {"XAF", 655.957, 1},   // Central African CFA franc
    {"XPF", 1000, 8.38},   // CFP franc: 1000 francs are 8.38 euros
    {"BGN", 1.95583, 1},   // Bulgarian lev, its conversion rate to the euro
    {"BAM", 1.95583, 1},   // convertible mark, at the Deutsche Mark's rate
    {"CVE", 110.265, 1},   // Cape Verdean escudo
    {"KMF", 491.96775, 1}, // Comorian franc
    {"STN", 24.5, 1},      // dobra
};

// A download's bytes, or the cause of its failure.
Expected<std::string, RatesUpdateFailure> Fetch(const std::string& url,
                                                const DownloadFunction& download) {
    if (!download)
        return Failed(RatesUpdateFailure::Other);
    const Expected<std::filesystem::path, DownloadFailure> cacheFile = download(url);
    if (!cacheFile)
        return Failed(CauseOfDownloadFailure(cacheFile.GetCause()));
    // Read whole before anything is stored; the copy goes whatever happens.
    std::ifstream in(*cacheFile, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool read = in.good() || in.eof();
    in.close();
    DeleteFile(*cacheFile);
    if (!read)
        return Failed(RatesUpdateFailure::Other);
    return bytes;
}

// The rates of codes that the catalogue has a unit for, other than the euro.
std::vector<QuotedRate> StorableOnly(std::vector<QuotedRate> rates) {
    std::erase_if(
        rates, [](const QuotedRate& rate) { return !IsStorableCurrencyCode(FromUtf8(rate.code)); });
    return rates;
}

std::optional<double> RateOf(const std::vector<QuotedRate>* rates, std::string_view code) {
    if (!rates)
        return std::nullopt;
    for (const QuotedRate& rate : *rates) {
        if (rate.code == code)
            return rate.euros;
    }
    return std::nullopt;
}

std::optional<double> StoredValue(std::u16string_view stored) {
    const auto text = UsableRateText(stored);
    if (!text)
        return std::nullopt;
    const auto number = ReadRateNumber(*text);
    return number ? std::optional<double>(number->value) : std::nullopt;
}

std::string NewestDay(const std::vector<RateToStore>& merged, std::string_view source) {
    std::string newest;
    for (const RateToStore& rate : merged) {
        if (rate.source == source && rate.date > newest)
            newest = rate.date;
    }
    return newest;
}

} // namespace

std::vector<RateToStore>
MergeByPrecedence(const std::vector<SourceAnswer>& answers,
                  const std::map<std::string, std::string>& storedSources) {
    std::vector<RateToStore> merged;
    std::set<std::string, std::less<>> decided;
    for (size_t at = 0; at < answers.size(); ++at) {
        if (!answers[at].rates)
            continue;
        for (const QuotedRate& rate : *answers[at].rates) {
            if (!decided.insert(rate.code).second)
                continue;
            const auto stored = storedSources.find(rate.code);
            const bool keptForFailedSource =
                stored != storedSources.end() &&
                std::any_of(answers.begin(), answers.begin() + static_cast<ptrdiff_t>(at),
                            [&](const SourceAnswer& higher) {
                                return !higher.rates && higher.source == stored->second;
                            });
            if (keptForFailedSource)
                continue;
            merged.push_back(
                {FromUtf8(rate.code), RateText(rate.euros), rate.date, answers[at].source});
        }
    }
    return merged;
}

std::vector<QuotedRate> PegRates(const std::string& day, std::optional<double> dollarEuros,
                                 const std::string& dollarDay) {
    std::vector<QuotedRate> rates;
    for (const Peg& peg : kEuroPegs)
        rates.push_back({std::string(peg.code), peg.denominator / peg.numerator, day});
    if (!dollarEuros)
        return rates;
    for (const RateLine& line : DollarPeggedRateLines(*dollarEuros)) {
        const auto value = ReadRateValue(ToUtf8(line.rate));
        if (value)
            rates.push_back({ToUtf8(line.code), *value, dollarDay});
    }
    return rates;
}

RatesUpdateResult UpdateOfficialRates(SettingsStore& settings, const RatesSource& source,
                                      const std::function<int64_t()>& clock,
                                      const DownloadFunction& download) {
    std::vector<SourceOutcome> outcomes;
    const auto result = [&outcomes](std::optional<RatesUpdateFailure> failure) {
        RatesUpdateResult update =
            failure ? RatesUpdateResult(Failed(*failure)) : RatesUpdateResult(Succeeded());
        update.sources = std::move(outcomes);
        return update;
    };
    std::vector<SourceAnswer> answers;
    const auto fetchAndRead = [&](std::string_view name, const std::string& url, auto read) {
        if (url.empty())
            return;
        SourceOutcome outcome{std::string(name), std::nullopt, 0, {}};
        SourceAnswer answer{std::string(name), std::nullopt};
        const Expected<std::string, RatesUpdateFailure> fetched = Fetch(url, download);
        if (!fetched)
            outcome.failure = fetched.GetCause();
        else if (!(answer.rates = read(*fetched)))
            outcome.failure = RatesUpdateFailure::UnusableAnswer;
        outcomes.push_back(std::move(outcome));
        answers.push_back(std::move(answer));
    };

    fetchAndRead(kEcbSource, source.url,
                 [](const std::string& bytes) { return ReadEcbQuotes(bytes); });
    fetchAndRead(kImfSource, source.imfUrl, [](const std::string& bytes) {
        auto rates = ReadImfRates(bytes);
        return rates ? std::optional(StorableOnly(std::move(*rates))) : std::nullopt;
    });
    std::optional<std::vector<UnQuote>> unQuotes;
    fetchAndRead(kUnSource, source.unUrl, [&](const std::string& bytes) {
        unQuotes = ReadUnRates(bytes);
        // Crossed below, once the dollar's value is known.
        return unQuotes ? std::optional(std::vector<QuotedRate>()) : std::nullopt;
    });

    // The time of the update is when its rates are stored, not when the
    // downloads began.
    const int64_t now = clock();
    const std::string today = UtcDay(now);
    for (SourceAnswer& answer : answers) {
        // A feed without a day of its own is of the day it was fetched.
        if (answer.source == kEcbSource && answer.rates) {
            for (QuotedRate& rate : *answer.rates) {
                if (rate.date.empty())
                    rate.date = today;
            }
            *answer.rates = StorableOnly(std::move(*answer.rates));
        }
    }
    const auto answerOf = [&](std::string_view name) -> SourceAnswer* {
        for (SourceAnswer& answer : answers) {
            if (answer.source == name)
                return &answer;
        }
        return nullptr;
    };
    SourceAnswer* ecb = answerOf(kEcbSource);
    SourceAnswer* imf = answerOf(kImfSource);
    SourceAnswer* un = answerOf(kUnSource);
    const auto ratesOf = [](SourceAnswer* answer) {
        return answer && answer->rates ? &*answer->rates : nullptr;
    };

    // The dollar as the catalogue will have it after this update.
    const std::u16string storedDollar = settings.Read(stored::CurrencyRate(u"USD"));
    std::optional<double> dollarEuros;
    std::string dollarDay = today;
    if (!storedDollar.empty() && storedDollar.front() == kManualRateMark)
        dollarEuros = StoredValue(storedDollar);
    if (!dollarEuros) {
        dollarEuros = RateOf(ratesOf(ecb), "USD");
        if (dollarEuros)
            dollarDay = ratesOf(ecb)->front().date;
    }
    if (!dollarEuros)
        dollarEuros = StoredValue(storedDollar);
    if (!dollarEuros)
        dollarEuros = RateOf(ratesOf(imf), "USD");

    if (un && un->rates) {
        if (dollarEuros) {
            *un->rates = StorableOnly(UnRatesInEuros(*unQuotes, *dollarEuros));
        } else {
            un->rates.reset();
            for (SourceOutcome& outcome : outcomes) {
                if (outcome.source == kUnSource)
                    outcome.failure = RatesUpdateFailure::Other;
            }
        }
    }

    const bool anySucceeded = std::any_of(answers.begin(), answers.end(),
                                          [](const SourceAnswer& answer) { return answer.rates; });
    if (!anySucceeded)
        return result(outcomes.empty() ? RatesUpdateFailure::Other : *outcomes.front().failure);
    if (CancellationRequested())
        return result(RatesUpdateFailure::Cancelled);

    std::vector<SourceAnswer> ordered;
    ordered.push_back({std::string(kPegSource), PegRates(today, dollarEuros, dollarDay)});
    for (SourceAnswer* answer : {ecb, imf, un}) {
        if (answer)
            ordered.push_back(std::move(*answer));
    }
    std::map<std::string, std::string> storedSources;
    const Registry::StringValues sources =
        settings.ReadStringValues(stored::RateSource(u"").section);
    for (const std::u16string_view code : kKnownCurrencyCodes) {
        if (const auto storedSource = sources.Find(stored::RateSource(code).name))
            storedSources.emplace(ToUtf8(code), ToUtf8(*storedSource));
    }
    const std::vector<RateToStore> merged = MergeByPrecedence(ordered, storedSources);

    for (SourceOutcome& outcome : outcomes) {
        outcome.rates = static_cast<size_t>(
            std::count_if(merged.begin(), merged.end(),
                          [&](const RateToStore& rate) { return rate.source == outcome.source; }));
        outcome.date = NewestDay(merged, outcome.source);
    }
    // The update as a whole is named after its most trusted source that answered.
    RatesStamp stamp{today, std::string(kEcbSource)};
    for (const SourceOutcome& outcome : outcomes) {
        if (!outcome.failure) {
            stamp = {outcome.date.empty() ? today : outcome.date, outcome.source};
            break;
        }
    }
    const Registry::WriteResult stored = StoreRates(settings, merged, now, stamp);
    if (!stored) {
        // Nothing was stored: no source gave a rate this time.
        const RatesUpdateFailure cause = CauseOfStoreFailure(stored.GetCause());
        for (SourceOutcome& outcome : outcomes) {
            if (!outcome.failure)
                outcome = {outcome.source, cause, 0, {}};
        }
        return result(cause);
    }
    for (const SourceOutcome& outcome : outcomes) {
        if (outcome.failure)
            return result(outcome.failure);
    }
    return result(std::nullopt);
}

} // namespace kvx
