#pragma once

// Conversions read from a stream, one request ("ENTRY FROM TO", "12 ft to m"...) a line, so that a
// script converts any number of values in one process.

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class Converter;

// The fields of one line: separated by tabs when the line has a tab, else by runs
// of blanks; a field in double or single quotes keeps its blanks (and the
// quotes go). Surrounding blanks of a tab-separated field are dropped.
// `fields` is emptied first; a stream reuses one list for all its lines.
void SplitLineFields(std::string_view line, std::vector<std::string_view>& fields);

// Reads lines from the input descriptor until its end and writes one result line
// for each to the output descriptor, in order, in large blocks. A line that
// cannot be converted writes its message, with its line number, to standard
// error and the others go on; blank lines are skipped. Returns the exit status:
// success, or failure when a line could not be converted. `unitSuffix` writes the
// target's symbol after each value, as -u does.
int ConvertLines(int input, int output, Converter& converter, bool json, bool unitSuffix);

} // namespace kvx
