#include "currencies/ImfRates.h"
#include "currencies/RatesUpdate.h"
#include "currencies/UnRates.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Answers of the real sizes: the UN's file of about 250 records (some 48 KB),
// the IMF's of about 40 currencies in two tables, the ECB's of 30 quotes.
std::string UnDocument() {
    std::string document =
        "<UN_OPERATIONAL_RATES_DATASET>\n <xs:schema id=\"x\"></xs:schema>\\r\\n";
    for (int i = 0; i < 250; ++i) {
        const char code[4] = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26 % 26),
                              'X', 0};
        document += "\t<UN_OPERATIONAL_RATES>\r\n\t\t<abbrv_name>Country " + std::to_string(i) +
                    "</abbrv_name>\r\n\t\t<name>Currency</name>\r\n\t\t<f_curr_code>" + code +
                    "</f_curr_code>\r\n\t\t<eff_date>01 Oct 2026</eff_date>\r\n\t\t<rate>" +
                    std::to_string(1 + i * 7.25) + "</rate>\r\n\t</UN_OPERATIONAL_RATES>\r\n";
    }
    return document + "</UN_OPERATIONAL_RATES_DATASET>";
}

std::string ImfFile() {
    const char* names[] = {"Euro",
                           "Japanese yen",
                           "U.K. pound",
                           "U.S. dollar",
                           "Chinese yuan",
                           "Algerian dinar",
                           "Australian dollar",
                           "Botswana pula",
                           "Brazilian real",
                           "Brunei dollar",
                           "Canadian dollar",
                           "Chilean peso",
                           "Czech koruna",
                           "Danish krone",
                           "Indian rupee",
                           "Israeli New Shekel",
                           "Korean won",
                           "Kuwaiti dinar",
                           "Malaysian ringgit",
                           "Mauritian rupee",
                           "Mexican peso",
                           "New Zealand dollar",
                           "Norwegian krone",
                           "Omani rial",
                           "Peruvian sol",
                           "Philippine peso",
                           "Polish zloty",
                           "Qatari riyal",
                           "Saudi Arabian riyal",
                           "Singapore dollar",
                           "Swedish krona",
                           "Swiss franc",
                           "Thai baht",
                           "Trinidadian dollar",
                           "U.A.E. dirham",
                           "Uruguayan peso"};
    const std::string header = "Currency\tMarch 31, 2026\tMarch 30, 2026\tMarch 27, 2026\t"
                               "March 26, 2026\tMarch 25, 2026\r\n";
    std::string file = "SDRs per Currency unit and Currency units per SDR (1)\r\nlast five "
                       "days\r\nSDRs per Currency unit (2)\r\n\r\n" +
                       header;
    for (const char* name : names)
        file +=
            std::string(name) + "\t\t0.8476910000\t0.8476910000\t0.8476910000\t0.8476910000\r\n";
    file += "\r\nCurrency units per SDR(3)\r\n\r\n" + header;
    for (const char* name : names)
        file += std::string(name) + "\t\t1.179700\t1.179700\t1.179700\t1.179700\r\n";
    return file;
}

std::string EcbFeed() {
    std::string feed = "<?xml version=\"1.0\"?><gesmes:Envelope xmlns:gesmes=\"g\" xmlns=\"e\">"
                       "<Cube><Cube time=\"2026-12-11\">";
    for (int i = 0; i < 30; ++i) {
        const char code[4] = {'A', static_cast<char>('A' + i % 26), 'Q', 0};
        feed += std::string("<Cube currency='") + code + "' rate='1." + std::to_string(i) + "'/>";
    }
    return feed + "</Cube></Cube></gesmes:Envelope>";
}

void BM_ReadTheThreeAnswers(benchmark::State& state) {
    const std::string un = UnDocument();
    const std::string imf = ImfFile();
    const std::string ecb = EcbFeed();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvx::ReadEcbQuotes(ecb));
        benchmark::DoNotOptimize(kvx::ReadImfRates(imf));
        const auto quotes = kvx::ReadUnRates(un);
        benchmark::DoNotOptimize(kvx::UnRatesInEuros(*quotes, 0.85));
    }
    state.counters["bytes"] = static_cast<double>(un.size() + imf.size() + ecb.size());
}
BENCHMARK(BM_ReadTheThreeAnswers)->Unit(benchmark::kMicrosecond);

} // namespace
