#pragma once

#include "cli/Converter.h"

#include <optional>
#include <string>
#include <vector>

namespace kvx {

struct Options {
    enum class Action { Convert, List, Names, Favourites, UpdateRates, Help, Version };
    Action action = Action::Convert;
    FormatChoice format;
    bool json = false;
    bool unitSuffix = false;               // -u: the target's symbol after the value
    std::optional<std::string> listRubric; // --list RUBRIC
    std::vector<std::string> operands;     // the words of the request
    std::string entry;                     // and what they ask
    std::string from;
    std::string to;
    // The words are no ENTRY FROM TO but a quantity of several parts and TO
    // ("5 ft 3 in" cm), which the converter reads from the operands.
    bool quantity = false;
};

// The options and operands of kvx's command line. A word that begins with '-'
// followed by a digit, '.' or ',' is an entry (a negative value), not an option;
// "--" ends the options. Nothing, with the message in `error`, when the command
// line is not usable.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);

// The text of --help.
std::string UsageText();

} // namespace kvx
