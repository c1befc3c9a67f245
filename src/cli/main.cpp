// kvx: the catalogue of KVX Divaderar from the command line. It links the core
// libraries only: no window, no Qt.

#include "catalogue/UnitSymbols.h"
#include "cli/Converter.h"
#include "cli/ExitStatus.h"
#include "cli/LineStream.h"
#include "cli/Options.h"
#include "currencies/RatesUpdate.h"
#include "currencies/SourceOutcomeText.h"
#include "history/ConversionMemory.h"
#include "history/UnitKeys.h"
#include "language/LanguageModule.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProgramInfo.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "session/ConversionSession.h"
#include "session/UnitNames.h"
#include "settings/CatalogueBuilder.h"
#include "settings/RubricOrder.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNames.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kvx {
namespace {

constexpr uint16_t kUpdatedText = 5007;
constexpr uint16_t kLastUpdateText = 5008;

// The language module used before the first start has chosen one.
constexpr std::u16string_view kEnglishModuleFile = u"english.so";
constexpr std::u16string_view kEnglishDefinitionsFile = u"KVX Divaderar English.dat";

void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Complain(std::u16string_view message) {
    std::fprintf(stderr, "kvx: %s\n", ToUtf8(message).c_str());
}

// Names come from files that anyone may have written: a control character in one
// must reach the terminal only as a replacement character.
std::string ForTerminal(std::u16string_view text) {
    return ToUtf8(WithoutControlCharacters(text));
}

// What the user should know about the custom units file, once per run.
void ReportCustomUnitsRead(const DefinitionsFileResult& read) {
    const std::u16string file = QuotedForMessage(TextFromPath(read.file));
    const std::u16string limit = FromUtf8(std::to_string(kUnitsFileMaxBytes >> 20)) + u" MiB";
    if (read.notUtf16)
        Complain(u"the custom units file " + file +
                 u" is not UTF-16 little-endian text, so none of its units were read; "
                 u"save it in that encoding");
    else if (read.noWholeLine)
        Complain(u"the custom units file " + file + u" is larger than " + limit +
                 u" and has no line end within its first " + limit +
                 u", so none of its units could be read");
    else if (read.cut)
        Complain(u"the custom units file " + file + u" is larger than " + limit +
                 u": the units up to there were read, the rest was not read");
    for (const size_t line : read.linesWithoutFormulas)
        Complain(u"the custom units file " + file + u", line " + FromUtf8(std::to_string(line)) +
                 u": a unit without its formulas, which was not read");
}

// The settings of the current user. A conversion only reads them: a store that
// does not exist yet is read as empty without being created, and one that does is
// opened with the least work; an update of the rates writes.
Registry::Opening HiveOpening(bool writable) {
    return writable ? Registry::Opening::ForWriting : Registry::Opening::ForReading;
}

// Loads the language chosen at the first start, or the English module of the
// program folder when none is chosen yet. Nothing, with the message written,
// when the chosen module cannot be used; else whether kvx goes without any
// module at all.
std::optional<bool> LoadLanguage(const SettingsStore& settings,
                                 const std::filesystem::path& programFolder) {
    if (!settings.Read(stored::LanguageModule()).empty()) {
        if (!Language().LoadLanguage(settings, programFolder))
            return std::nullopt;
        return false;
    }
    // Before the first start every language is in the program folder; without
    // the English module the rubrics go by their codes.
    Language().Adopt(LoadLanguageModuleFile(FileInFolder(programFolder, kEnglishModuleFile)));
    return Language().GetModule() == nullptr;
}

// The language's text, or the English one when the module lacks it.
std::u16string Text(uint16_t id, std::u16string_view english) {
    std::u16string text = Language().GetText(id);
    return text.empty() ? std::u16string(english) : text;
}

// The texts the catalogue is built from. Without any module the English
// definitions file still gives the units.
TextLookup SessionTexts(bool withoutModule) {
    return [withoutModule](uint16_t id) {
        if (withoutModule && id == kDefinitionsFileTextId)
            return std::u16string(kEnglishDefinitionsFile);
        if (id == kMissingDefinitionsTextId)
            return Text(id, u"The unit definitions file cannot be read. Please reinstall "
                            u"KVX Divaderar.");
        return std::u16string(Language().GetText(id));
    };
}

// The replacement of the first "%D%" or "%T%" in a language's pattern.
std::u16string ReplaceFirst(std::u16string text, std::u16string_view marker,
                            std::u16string_view value) {
    if (const size_t at = text.find(marker); at != std::u16string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

std::u16string LocalTimeText(int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[128] = {};
    std::strftime(text, sizeof text, format, &local);
    return FromUtf8(text);
}

// One line per source of the update, its rates or the cause of its failure.
void PrintSourceOutcomes(const std::vector<SourceOutcome>& outcomes) {
    const auto text = [](uint16_t id) {
        switch (id) {
        case kSourceRatesText:
            return Text(id, u"%S%: %N% rates of %D%");
        case kSourceNoConnectionText:
            return Text(id, u"%S%: the server could not be reached");
        case kSourceUnusableAnswerText:
            return Text(id, u"%S%: the server's answer could not be read");
        default:
            return Text(id, u"%S%: the rates could not be updated");
        }
    };
    const auto isoDay = [](const std::string& day) { return FromUtf8(day); };
    for (const SourceOutcome& outcome : outcomes) {
        const std::u16string line = DescribeSourceOutcome(outcome, text, isoDay);
        if (!outcome.failure)
            Print(ForTerminal(line) + "\n");
        else
            Complain(WithoutControlCharacters(line));
    }
}

int UpdateRates(SettingsStore& settings) {
    const RatesUpdateResult updated = UpdateCurrencyRates(settings);
    PrintSourceOutcomes(updated.sources);
    if (!updated) {
        // A partial update has named its failing sources; else the update as a
        // whole failed, and the same words as the window's update dialog name
        // the cause.
        if (!IsPartialUpdate(updated.sources)) {
            const RatesUpdateMessage message = DescribeRatesUpdateFailure(updated.GetCause());
            Complain(Text(message.textId, message.english));
        }
        return kExitFailed;
    }
    std::u16string text = Text(kUpdatedText, u"The currency rates have been updated.");
    if (const auto when = ReadLastCurrencyUpdate(settings)) {
        // Dates and times in the user's way of writing them; numbers stay in "C".
        std::setlocale(LC_TIME, "");
        std::u16string line = Text(kLastUpdateText, u"Last update: %D% at %T%");
        line = ReplaceFirst(line, u"%D%", LocalTimeText(*when, "%x"));
        line = ReplaceFirst(line, u"%T%", LocalTimeText(*when, "%X"));
        text += u"\n" + line;
    }
    Print(ToUtf8(text) + "\n");
    return kExitSuccess;
}

size_t ListedUnits(const Rubric& rubric) {
    size_t count = 0;
    for (const UnitDef& unit : rubric.units)
        count += unit.Hidden() == 0;
    return count;
}

// A currency's rate (the value of one unit in euros, as its formula has it), the
// day of the rate and its source, each after a tab; "unknown" where a store of
// an older version doesn't say.
std::string CurrencyRateColumns(ConversionSession& session, const UnitDef& unit) {
    const RateOrigin origin = RateOriginOf(session.Settings(), unit.Extra());
    if (origin.kind == RateOrigin::Kind::Base)
        return "\t1\t\tbase";
    const std::u16string_view toBase = unit.ToBase();
    const std::string rate = toBase.starts_with(u"$*") ? ToUtf8(toBase.substr(2)) : "";
    const auto known = [](const std::string& text) -> std::string {
        return text.empty() ? "unknown" : text;
    };
    return "\t" + rate + "\t" + known(origin.date) + "\t" +
           ForTerminal(FromUtf8(known(origin.source)));
}

int List(ConversionSession& session, const UnitNames& names,
         const std::optional<std::string>& which) {
    const UnitCatalogue& catalogue = session.Catalogue();
    std::string out;
    if (!which) {
        for (const int index : LoadRubricOrder(session.Settings())) {
            const Rubric& rubric = catalogue[index];
            out += ToUtf8(rubric.code) + "\t" + ForTerminal(rubric.name) + "\t" +
                   std::to_string(ListedUnits(rubric)) + "\n";
        }
        Print(out);
        return kExitSuccess;
    }
    const auto index = names.FindRubric(FromUtf8(*which));
    if (!index) {
        Complain(u"unknown rubric " + QuotedForMessage(FromUtf8(*which)) + u"; see kvx --list");
        return kExitFailed;
    }
    const Rubric& rubric = catalogue[*index];
    for (int position = 0; position < rubric.UnitCount(); ++position) {
        const UnitDef& unit = rubric.UnitAt(position);
        if (unit.Hidden() != 0)
            continue;
        out += ForTerminal(rubric.DistinctName(position));
        if (!rubric.subRubrics.empty()) {
            const auto sub = unit.SubRubricIndex();
            if (sub && *sub >= 0 && *sub < rubric.SubRubricCount())
                out += "\t" + ForTerminal(rubric.SubRubricAt(*sub));
        }
        // The symbols last, joined by ", " since one may hold a blank ("US gal");
        // a currency without any still shows its code.
        const auto symbols = rubric.SymbolsAt(position);
        if (!symbols.empty()) {
            out += "\t";
            for (size_t i = 0; i < symbols.size(); ++i)
                out += (i > 0 ? ", " : "") + ForTerminal(symbols[i]);
        } else if (*index == kCurrencyRubric && !unit.Extra().empty()) {
            out += "\t" + ForTerminal(unit.Extra());
        }
        if (*index == kCurrencyRubric && !unit.Extra().empty())
            out += CurrencyRateColumns(session, unit);
        out += "\n";
    }
    Print(out);
    return kExitSuccess;
}

// Every name and symbol a unit can be called by, for the shell's completion.
int Names(ConversionSession& session) {
    std::string out;
    std::set<std::u16string> listed; // a name that two rubrics share, once
    const auto add = [&](std::u16string_view name) {
        if (listed.emplace(name).second)
            out += ForTerminal(name) + "\n";
    };
    for (const Rubric& rubric : session.Catalogue().Rubrics()) {
        for (int position = 0; position < rubric.UnitCount(); ++position) {
            const UnitDef& unit = rubric.UnitAt(position);
            if (unit.Hidden() != 0)
                continue;
            add(rubric.DistinctName(position));
            if (rubric.code == RubricCode[kCurrencyRubric] && !unit.Extra().empty())
                add(unit.Extra());
            for (const std::u16string& symbol : rubric.SymbolsAt(position))
                add(symbol);
        }
    }
    Print(out);
    return kExitSuccess;
}

// The favourite pairs that the catalogue still shows, in the user's order, each
// unit as "RUBRIC:Name" so that it names one unit whatever other rubrics hold:
// a script hands them back to kvx as they are.
int Favourites(ConversionSession& session) {
    const UnitCatalogue& catalogue = session.Catalogue();
    const FavouritePairs favourites = ReadFavouritePairs(session.Settings());
    std::string out;
    for (const ConversionPair& pair : favourites.Rows()) {
        const auto index = catalogue.IndexOf(pair.rubric);
        if (!index)
            continue;
        const Rubric& rubric = catalogue[*index];
        const auto from = FindUnitByKey(rubric, pair.from);
        const auto to = FindUnitByKey(rubric, pair.to);
        if (!from || !to)
            continue;
        out += ToUtf8(rubric.code) + ":" + ForTerminal(rubric.DistinctName(*from)) + "\t" +
               ToUtf8(rubric.code) + ":" + ForTerminal(rubric.DistinctName(*to)) + "\n";
    }
    Print(out);
    return kExitSuccess;
}

// A person reading a result at a terminal hears once of a rate more than a week
// old; a script reading JSON or a stream has the rates' days in what it reads.
void WarnOfAnOldRate(const Converter& converter, const Conversion& result) {
    if (!::isatty(STDERR_FILENO))
        return;
    const auto older = converter.OlderRate(result);
    if (!older)
        return;
    const auto age = RateAgeInDays(older->origin.date, CurrentUnixTime());
    if (!age || *age <= RateOldAfterDays(older->origin.source))
        return;
    const std::string days = std::to_string(*age);
    Complain(WithoutControlCharacters(u"the " + older->code + u" rate is " + FromUtf8(days) +
                                      u" days old (" + FromUtf8(older->origin.date) + u", " +
                                      FromUtf8(older->origin.source) +
                                      u"); kvx --update-rates updates the rates"));
}

int PrintConversion(const Options& options, Converter& converter, std::u16string_view entry,
                    const Conversion& result) {
    std::string out;
    if (options.json)
        converter.AppendJson(out, entry, result);
    else
        out = ToUtf8(result.text);
    if (options.unitSuffix && !options.json && result.parts.empty())
        out += converter.UnitSuffix(result.to);
    Print(out + "\n");
    if (!options.json)
        WarnOfAnOldRate(converter, result);
    return kExitSuccess;
}

// Most requests name both units by symbol ("12 ft m"), and symbols that settle
// their units need only the rubrics that hold them: kvx then reads neither the
// other rubrics' units nor their stored lists, which is most of what a start
// costs. Nothing, and the session to be built again, when the words need more.
std::optional<int> ConvertInSymbolsRubrics(ConversionSession& session, const Options& options,
                                           std::string_view symbols) {
    const std::u16string from = FromUtf8(options.from);
    const std::u16string to = FromUtf8(options.to);
    const std::array<std::u16string_view, 2> words = {from, to};
    const auto rubrics = UnitNames::RubricsForSymbols(symbols, words);
    if (!rubrics || session.RebuildOnly(*rubrics, symbols))
        return std::nullopt;
    Converter converter(session, options.format);
    const std::u16string entry = FromUtf8(options.entry);
    Conversion result;
    std::u16string message;
    // A failure, even of the entry, is told by the whole catalogue: the words
    // may still read as a quantity of several parts.
    if (!converter.ConvertBySymbols(entry, from, to, result, message))
        return std::nullopt;
    ReportCustomUnitsRead(session.CustomUnitsRead());
    return PrintConversion(options, converter, entry, result);
}

int Run(int argc, const char* const* argv) {
    std::string error;
    const auto options = ParseOptions(argc, argv, error);
    if (!options) {
        // The message may quote what was typed: no control character goes back.
        for (char& ch : error)
            ch = static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
        std::fprintf(stderr, "kvx: %s\nTry kvx --help.\n", error.c_str());
        return kExitUsage;
    }
    switch (options->action) {
    case Options::Action::Help:
        Print(UsageText());
        return kExitSuccess;
    case Options::Action::Version:
        Print(std::string("kvx (") + kProgramNameUtf8 + ") " + kProgramVersionUtf8 + "\n");
        return kExitSuccess;
    default:
        break;
    }
    const bool stream = options->action == Options::Action::Convert && options->operands.empty();
    if (stream && ::isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "kvx: expected ENTRY FROM TO, or lines of them on standard "
                             "input\nTry kvx --help.\n");
        return kExitUsage;
    }

    // Messages that the program's own code shows in a box go to standard error.
    SetMessageBoxHandler([](const MessageRequest& request) {
        if (!request.text.empty())
            Complain(request.text);
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    });

    const bool update = options->action == Options::Action::UpdateRates;
    const std::filesystem::path programFolder = ProgramFolderOfRunningProgram();
    Registry hive(CurrentUserHiveFile(), HiveOpening(update));
    SettingsStore settings(hive);
    const std::optional<bool> withoutModule = LoadLanguage(settings, programFolder);
    if (!withoutModule)
        return kExitInstallation;
    if (update)
        return UpdateRates(settings);
    ConversionSession session(settings, SessionTexts(*withoutModule), programFolder);
    // Read once, for the rubrics a request of symbols needs and for the catalogue.
    const std::string symbols =
        ReadUnitSymbolsFile(FileInFolder(programFolder, kUnitSymbolsFileName));
    if (options->action == Options::Action::Convert && !stream && !options->quantity) {
        if (const auto status = ConvertInSymbolsRubrics(session, *options, symbols))
            return *status;
    }
    if (const auto failed = session.RebuildOnly(AllRubrics(), symbols)) {
        if (!failed->message.empty())
            Complain(failed->message);
        return kExitInstallation;
    }
    ReportCustomUnitsRead(session.CustomUnitsRead());

    Converter converter(session, options->format);
    if (options->action == Options::Action::List)
        return List(session, converter.Names(), options->listRubric);
    if (options->action == Options::Action::Names)
        return Names(session);
    if (options->action == Options::Action::Favourites)
        return Favourites(session);
    if (stream)
        return ConvertLines(STDIN_FILENO, STDOUT_FILENO, converter, options->json,
                            options->unitSuffix);

    std::u16string entry = FromUtf8(options->entry);
    Conversion result;
    std::u16string message;
    if (options->quantity ||
        !converter.Convert(entry, std::u16string_view(FromUtf8(options->from)),
                           std::u16string_view(FromUtf8(options->to)), result, message)) {
        // "5ft3in cm" splits as 5 of "ft3in": a quantity of several parts.
        const std::vector<std::string_view> words(options->operands.begin(),
                                                  options->operands.end());
        if (converter.ConvertQuantity(words, !options->quantity, result, entry, message) !=
            QuantityReading::Converted) {
            if (options->json) {
                std::string out;
                Converter::AppendJsonError(out, message);
                Print(out + "\n");
            }
            Complain(message);
            return kExitFailed;
        }
    }
    return PrintConversion(*options, converter, entry, result);
}

} // namespace
} // namespace kvx

int main(int argc, char** argv) {
    // A conversion lives for a few milliseconds: heap given back to the system as
    // the catalogue is freed at the end, and the heap grown in small steps on the
    // way up, cost it system calls and nothing else.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
    const int status = kvx::Run(argc, argv);
    if (std::fflush(stdout) != 0 && status == kvx::kExitSuccess)
        return kvx::kExitFailed;
    return status;
}
