#pragma once

#include <string>

namespace kvx {

// One currency's rate as a source quotes it, already turned into the value of one
// unit in euros, with the day it applies to.
struct QuotedRate {
    std::string code; // ISO 4217, in capitals
    double euros = 0; // finite and positive
    std::string date; // "YYYY-MM-DD"
};

} // namespace kvx
