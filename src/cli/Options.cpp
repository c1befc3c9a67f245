#include "cli/Options.h"

#include "platform/Text.h"
#include "session/Request.h"

#include <charconv>
#include <string_view>

namespace kvx {

namespace {

bool LooksLikeNumber(std::string_view word) {
    return word.size() >= 2 && word[0] == '-' &&
           ((word[1] >= '0' && word[1] <= '9') || word[1] == '.' || word[1] == ',');
}

std::optional<ResultNotation> NotationOf(std::string_view letter) {
    if (letter == "g")
        return ResultNotation::General;
    if (letter == "e")
        return ResultNotation::Exponent;
    if (letter == "f")
        return ResultNotation::Fixed;
    return std::nullopt;
}

std::optional<int> PrecisionOf(std::string_view digits) {
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 ||
        value > kMaxResultPrecision)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    Options options;
    bool optionsEnded = false;
    int actions = 0;
    const auto setAction = [&](Options::Action action) {
        options.action = action;
        ++actions;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-" ||
            LooksLikeNumber(word)) {
            options.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of an option: "-n g", "-ng", "--notation g", "--notation=g".
        const auto valueOf = [&](std::string_view shortName,
                                 std::string_view longName) -> std::optional<std::string_view> {
            std::string_view value;
            if (word == shortName || word == longName) {
                if (i + 1 >= argc) {
                    error = std::string(word) + " needs a value";
                    return std::nullopt;
                }
                value = argv[++i];
            } else if (word.starts_with(shortName) && shortName.size() == 2) {
                value = word.substr(2);
            } else {
                value = word.substr(longName.size() + 1);
            }
            return value;
        };
        if (word.starts_with("-n") || word.starts_with("--notation")) {
            if (word.starts_with("--notation") && word != "--notation" &&
                !word.starts_with("--notation=")) {
                error = "unknown option " + std::string(word);
                return std::nullopt;
            }
            const auto value = valueOf("-n", "--notation");
            if (!value)
                return std::nullopt;
            options.format.notation = NotationOf(*value);
            if (!options.format.notation) {
                error = "the notation is g, e or f, not \"" + std::string(*value) + "\"";
                return std::nullopt;
            }
        } else if (word.starts_with("-p") || word.starts_with("--precision")) {
            if (word.starts_with("--precision") && word != "--precision" &&
                !word.starts_with("--precision=")) {
                error = "unknown option " + std::string(word);
                return std::nullopt;
            }
            const auto value = valueOf("-p", "--precision");
            if (!value)
                return std::nullopt;
            options.format.precision = PrecisionOf(*value);
            if (!options.format.precision) {
                error =
                    "the precision is a number from 0 to 10, not \"" + std::string(*value) + "\"";
                return std::nullopt;
            }
        } else if (word.starts_with("--fraction")) {
            if (word != "--fraction" && !word.starts_with("--fraction=")) {
                error = "unknown option " + std::string(word);
                return std::nullopt;
            }
            const auto value = valueOf("--fraction", "--fraction");
            if (!value)
                return std::nullopt;
            int denominator = 0;
            const auto [end, failed] =
                std::from_chars(value->data(), value->data() + value->size(), denominator);
            if (failed != std::errc() || end != value->data() + value->size() || denominator < 1 ||
                denominator > kLargestFraction) {
                error = "the fraction is a number from 1 to " + std::to_string(kLargestFraction) +
                        " (16: sixteenths), not \"" + std::string(*value) + "\"";
                return std::nullopt;
            }
            options.format.fraction = denominator;
        } else if (word == "--unit" || word == "-u") {
            options.unitSuffix = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--list") {
            setAction(Options::Action::List);
            // An optional rubric right after it.
            if (i + 1 < argc && argv[i + 1][0] != '-')
                options.listRubric = argv[++i];
        } else if (word.starts_with("--list=")) {
            setAction(Options::Action::List);
            options.listRubric = std::string(word.substr(7));
        } else if (word == "--names") {
            setAction(Options::Action::Names);
        } else if (word == "--favourites") {
            setAction(Options::Action::Favourites);
        } else if (word == "--update-rates") {
            setAction(Options::Action::UpdateRates);
        } else if (word == "--help" || word == "-h") {
            setAction(Options::Action::Help);
        } else if (word == "--version" || word == "-V") {
            setAction(Options::Action::Version);
        } else {
            error = "unknown option " + std::string(word);
            return std::nullopt;
        }
    }
    if (actions > 1) {
        error = "--list, --names, --favourites, --update-rates, --help and --version go alone";
        return std::nullopt;
    }
    for (const std::string& operand : options.operands) {
        // As long as a line of the stream may be: a longer word is no request.
        if (operand.size() > kLongestRequest) {
            error = "an argument longer than " + std::to_string(kLongestRequest) + " bytes";
            return std::nullopt;
        }
    }
    if (options.action == Options::Action::Convert && !options.operands.empty()) {
        const std::vector<std::string_view> words(options.operands.begin(), options.operands.end());
        Request request;
        if (!SplitRequest(words, request)) {
            std::vector<std::u16string> texts;
            for (const std::string_view operand : words)
                texts.push_back(FromUtf8(operand));
            const std::vector<std::u16string_view> views(texts.begin(), texts.end());
            std::u16string problem;
            // A quantity with a bad amount ("1 1/0 in") is one: the converter says
            // what is wrong with it.
            if (SplitQuantityRequest(views, problem) || !problem.empty()) {
                options.quantity = true;
                return options;
            }
            error = "expected ENTRY FROM TO, got " + std::to_string(options.operands.size()) +
                    (options.operands.size() == 1 ? " word" : " words");
            return std::nullopt;
        }
        options.entry = request.entry;
        options.from = request.from;
        options.to = request.to;
    }
    if (options.action != Options::Action::Convert && !options.operands.empty()) {
        error = "unexpected \"" + options.operands.front() + "\"";
        return std::nullopt;
    }
    return options;
}

std::string UsageText() {
    return R"(Usage: kvx [-n g|e|f] [-p 0..10] [--fraction N] [-u] [--json] ENTRY FROM [to|in|as] TO
       kvx [OPTIONS] QUANTITY [to|in|as] TO
       kvx [-n g|e|f] [-p 0..10] [--fraction N] [-u] [--json] < LINES
       kvx --list [RUBRIC]
       kvx --names
       kvx --favourites
       kvx --update-rates
       kvx --help | --version

Converts ENTRY (a number or a formula, evaluated from left to right) from unit
FROM to unit TO with the catalogue of KVX Divaderar: its definitions file, your
custom units and the stored currency rates.

A unit goes by its symbol, with its letter case (mm, Mm, °F, degF, USD), or by
its name without regard to case, where a unique beginning is enough; plurals
(feet, miles), symbols typed in one case (KG, kwh) and common spellings (km/hr,
ft^2, sq. ft, deg F) serve too, and a word that names several units is refused
as ambiguous. RUBRIC:NAME (the rubric's code or name) settles a name that two
rubrics share. The number may be glued to FROM (12ft) or share a word with it
("12 ft"); a number holds one decimal sign, '.' or ',' (not 1,234.5).

A QUANTITY of several parts is summed in its first part's unit: "5 ft 3 in",
5ft3in, "5' 3\"", "1 h 30 min", "1:30:00" (h:min:s), "12° 30′ 15″", 12d30m15s,
"11 st 4 lb", "3/8 in", "2 1/2 cups"; a leading minus applies to all of it. A TO
of several parts writes the result in them: ft+in, h+min+s, °+′+″, st+lb, lb+oz.

  -n, --notation g|e|f   general, exponent or fixed notation
  -p, --precision N      significant digits (g) or digits after the point (e, f)
                         (without them, the rubric's choice of the conversion
                         screen is used)
      --fraction N       the last unit to the nearest 1/N, reduced (16: 6 15/16)
  -u, --unit             the symbol of TO (or its name) after the value
      --json             one JSON object per result
      --list [RUBRIC]    the rubrics (code, name, units), or the units of one
      --names            every unit name and symbol, for completion
      --favourites       the favourite pairs of the conversion screen, one a line:
                         RUBRIC:FROM<TAB>RUBRIC:TO
      --update-rates     update the currency rates from the ECB, the IMF and the UN
  -h, --help             this text
  -V, --version          the version

Without ENTRY FROM TO, and with standard input not a terminal, lines
"ENTRY FROM TO" are read (fields separated by tabs, or by blanks with quotes
around names that hold blanks, in the forms above) and one result line is
written for each.

Exit status: 0 success, 1 unknown or ambiguous unit, bad entry or failed
update, 2 usage error, 3 the program's files cannot be read.
)";
}

} // namespace kvx
