#pragma once

// How the words of one request, from the command line or from a line of a stream,
// become ENTRY, FROM and TO: "12 ft m", "12ft m", "12 ft to m", and "12 ft" as one
// word. Plain C++ over UTF-8 views, so that a stream splits its lines without
// allocating.

#include <span>
#include <string_view>

namespace kvx {

struct Request {
    std::string_view entry;
    std::string_view from;
    std::string_view to;
};

// The length of the number at the start of a word: an optional '-', digits, '.'
// and ',', and an exponent ("e-3") only where a digit follows it, so that the "e"
// of "12em" stays with the unit. 0 when the word does not start with a number.
size_t LeadingNumberLength(std::string_view word);

// ENTRY FROM TO from two to four words: "ENTRY FROM TO", "ENTRY FROM to|in|as TO",
// and either with the first word a number glued to FROM ("12ft", "12 ft"). The
// connecting word counts only where there are four words in all, so "12 ft in"
// converts to inches. A first word that would not split into a usable request
// stays the entry, whose check then says what is wrong with it. False when the
// words make no request.
bool SplitRequest(std::span<const std::string_view> words, Request& request);

} // namespace kvx
