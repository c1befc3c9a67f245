/*
 * Reads numbers and formulas typed by the user. ReadNumber, one template for UTF-16 and UTF-8,
 * reads a sign, digits, at most one '.' or ',' and an optional exponent into a '.'-based string
 * for from_chars. It refuses full-width digits, two separators and a comma that may group
 * thousands. WithFraction and ReadAmount add the "3/8" and "2 1/2" forms. CheckEntry walks an
 * entry that alternates numbers and operators and reports the first problem and where it is.
 * EntryProblemMessage turns that into text, and EntryText writes a value back with a chosen
 * decimal sign.
 */
#include "session/NumberReader.h"

#include "platform/Text.h"
#include "session/UnitNames.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kvx {

namespace {

// One character of a UTF-16 or UTF-8 text, decoded as far as a number needs: the
// ASCII ones, the minus sign and the full-width digits. Anything else is "other".
struct Char {
    // The decoded code point.
    char32_t code = 0;
    // Code units (UTF-16) or bytes (UTF-8) that the character takes.
    size_t size = 1;
};

// A unit is taken as it is, since every character that is tested for lies in the basic plane.
Char CharAt(std::u16string_view text, size_t at) {
    return {text[at], 1};
}

// Only three-byte sequences are decoded. A two- or four-byte or cut sequence gives U+FFFD of size
// 1, which matches nothing and so ends the number. Example: EF BC 91 gives 0xF000 | 0xF00 | 0x11 =
// U+FF11.
Char CharAt(std::string_view text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return {byte, 1};
    // U+2212 is E2 88 92, a full-width digit EF BC 90..99: both three bytes.
    if (at + 2 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[at + 1]);
        const auto b2 = static_cast<unsigned char>(text[at + 2]);
        if ((byte & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80)
            return {static_cast<char32_t>(((byte & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)),
                    3};
    }
    return {0xFFFD, 1};
}

bool IsDigit(char32_t ch) {
    return ch >= U'0' && ch <= U'9';
}

bool IsFullWidthDigit(char32_t ch) {
    return ch >= 0xFF10 && ch <= 0xFF19;
}

bool IsSeparator(char32_t ch) {
    return ch == U'.' || ch == U',';
}

template <typename View> NumberReading ReadNumber(View text) {
    NumberReading reading;
    std::string digits; // what from_chars reads: '.' whatever the locale
    size_t at = 0;
    if (at < text.size()) {
        const Char sign = CharAt(text, at);
        // A '+' is consumed but not written, since from_chars takes no plus sign. A minus is
        // written as '-' for both the ASCII and the U+2212 form.
        if (sign.code == U'-' || sign.code == 0x2212 || sign.code == U'+') {
            if (sign.code != U'+')
                digits.push_back('-');
            at += sign.size;
        }
    }
    // "-５" is reported as a full-width digit instead of as having no digits.
    if (at < text.size() && IsFullWidthDigit(CharAt(text, at).code)) {
        reading.problem = NumberProblem::FullWidthDigit;
        return reading;
    }
    bool digit = false;
    int separators = 0;
    char32_t separator = 0;
    size_t digitsAfterSeparator = 0;
    size_t wholeDigits = 0;
    bool leadingZero = false;
    while (at < text.size()) {
        const Char ch = CharAt(text, at);
        if (IsDigit(ch.code)) {
            if (separators == 0) {
                // True only when the first whole digit is zero: "0,125" sets it, "10,125" does
                // not.
                leadingZero = leadingZero || (wholeDigits == 0 && ch.code == U'0');
                ++wholeDigits;
            }
            digit = true;
            digits.push_back(static_cast<char>(ch.code));
            // Reset at each separator, so after the loop it counts the digits after the last one.
            ++digitsAfterSeparator;
        } else if (IsSeparator(ch.code) && at + 1 < text.size() &&
                   IsDigit(CharAt(text, at + 1).code)) {
            ++separators;
            separator = ch.code;
            digitsAfterSeparator = 0;
            digits.push_back('.');
        } else if (IsSeparator(ch.code) && separators == 0 && digit) {
            // "5." is five; the point closes the number.
            ++separators;
            digitsAfterSeparator = 0;
            at += ch.size;
            break;
        } else {
            break;
        }
        at += ch.size;
    }
    if (!digit)
        return reading;
    // "1２" is refused as a whole rather than read as 1.
    if (at < text.size() && IsFullWidthDigit(CharAt(text, at).code)) {
        reading.problem = NumberProblem::FullWidthDigit;
        return reading;
    }
    // "1.234.5" and "1,234,567" both end here.
    if (separators > 1) {
        reading.problem = NumberProblem::TwoSeparators;
        return reading;
    }
    // "0,125" has no thousands, "1234,567" no groups: only "1,000" to "999,999" may
    // be either.
    if (separator == U',' && digitsAfterSeparator == 3 && !leadingZero && wholeDigits <= 3) {
        reading.problem = NumberProblem::AmbiguousGrouping;
        return reading;
    }
    // The exponent is taken only when a digit follows 'e' and its optional sign. For "5e" or
    // "5e-x", at stays before the 'e', which is then not part of the number.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        std::string exponentDigits = "e";
        if (exponent < text.size()) {
            const Char sign = CharAt(text, exponent);
            if (sign.code == U'-' || sign.code == 0x2212 || sign.code == U'+') {
                exponentDigits.push_back(sign.code == U'+' ? '+' : '-');
                exponent += sign.size;
            }
        }
        if (exponent < text.size() && IsDigit(CharAt(text, exponent).code)) {
            while (exponent < text.size() && IsDigit(CharAt(text, exponent).code)) {
                exponentDigits.push_back(static_cast<char>(text[exponent]));
                ++exponent;
            }
            digits += exponentDigits;
            at = exponent;
        }
    }
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), reading.value);
    // from_chars leaves the value unchanged on this error, so it is set here. "1e999" gives
    // +infinity, and "-1e-999" gives -0.0 because of the negation that follows.
    if (error == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity or a zero, which the caller's
        // finiteness check then refuses or keeps.
        reading.value = digits.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
        if (digits.front() == '-')
            reading.value = -reading.value;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
        return reading;
    }
    // The length counts code units or bytes of the view, including the sign, a closing point and
    // the exponent.
    reading.length = at;
    reading.problem = NumberProblem::None;
    return reading;
}

size_t SkipBlanks(std::u16string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// "3/8": the fraction after a number already read.
NumberReading WithFraction(std::u16string_view text, NumberReading whole) {
    // Without a '/' directly after the number, the reading is returned as it is.
    if (whole.length >= text.size() || text[whole.length] != u'/')
        return whole;
    const std::u16string_view rest = text.substr(whole.length + 1);
    // A digit must follow the slash directly. "3/ 8" and "3/-8" leave the slash for the caller.
    if (rest.empty() || !(rest[0] >= u'0' && rest[0] <= u'9'))
        return whole;
    const NumberReading divisor = ReadLeadingNumber(rest);
    // A divisor with a problem, such as "1/1,000", is returned in place of the whole reading.
    if (!divisor.Read())
        return divisor;
    // Compared as a value, so "1/0.0" is refused too. The length stays that of the numerator.
    if (divisor.value == 0) {
        whole.problem = NumberProblem::DivisionByZero;
        return whole;
    }
    // "3/8": 3 divided by 8 is 0.375, and the length is 1 + 1 + 1 = 3.
    whole.value /= divisor.value;
    whole.length += 1 + divisor.length;
    return whole;
}

} // namespace

NumberReading ReadLeadingNumber(std::u16string_view text) {
    return ReadNumber(text);
}

NumberReading ReadLeadingNumber(std::string_view text) {
    return ReadNumber(text);
}

NumberReading ReadAmount(std::u16string_view text) {
    NumberReading number = WithFraction(text, ReadLeadingNumber(text));
    // A failed reading, or a slash still left after the number (as in "1/x"), ends the amount
    // there.
    if (!number.Read() || (number.length < text.size() && text[number.length] == u'/') ||
        number.length == 0)
        return number;
    // "2 1/2": a whole number, blanks, then a fraction of unsigned numbers.
    const size_t after = SkipBlanks(text, number.length);
    // A blank and a digit must follow, so "2" and "2x" stay single numbers.
    if (after == number.length || after >= text.size() ||
        !(text[after] >= u'0' && text[after] <= u'9'))
        return number;
    const std::u16string_view rest = text.substr(after);
    const NumberReading numerator = ReadLeadingNumber(rest);
    // A second number without a slash after it, as in "2 5", leaves only the 2.
    if (!numerator.Read() || numerator.length >= rest.size() || rest[numerator.length] != u'/')
        return number;
    const NumberReading fraction = WithFraction(rest, numerator);
    if (!fraction.Read())
        return fraction;
    // An unchanged length means the slash was not followed by a digit, as in "2 1/x", so only the
    // whole number counts.
    if (fraction.length == numerator.length)
        return number;
    // The fraction takes the whole number's sign: "-2 1/2" gives -2.5, and "-0 1/2" gives -0.5
    // because signbit sees the sign of -0.
    number.value += std::signbit(number.value) ? -fraction.value : fraction.value;
    // "2 1/2": after is 2 and the fraction's length is 3, so the length is 5 and the value 2.5.
    number.length = after + fraction.length;
    return number;
}

// Numbers and operators alternate. A number slot with no digits reports UnknownCharacter at its
// position: "5 + x" reports position 4. An entry of blanks alone reports NoDigits at its end. A
// sign after an operator is read with the number, so "5 - -3" passes.
EntryCheck CheckEntry(std::u16string_view entry) {
    size_t at = SkipBlanks(entry, 0);
    bool expectNumber = true;
    bool any = false;
    while (at < entry.size()) {
        if (expectNumber) {
            const NumberReading number = ReadLeadingNumber(entry.substr(at));
            if (!number.Read())
                return {number.problem == NumberProblem::NoDigits ? NumberProblem::UnknownCharacter
                                                                  : number.problem,
                        at};
            at += number.length;
            any = true;
            expectNumber = false;
        } else {
            const char16_t ch = entry[at];
            // Only + - * / and U+2212 are operators. A full-width digit here is reported as one.
            if (ch != u'+' && ch != u'-' && ch != u'*' && ch != u'/' && !IsMinusSign(ch))
                return {IsFullWidthDigit(ch) ? NumberProblem::FullWidthDigit
                                             : NumberProblem::UnknownCharacter,
                        at};
            ++at;
            expectNumber = true;
        }
        at = SkipBlanks(entry, at);
    }
    if (!any)
        return {NumberProblem::NoDigits, entry.size()};
    // A trailing operator ("5*") has nothing to act on; the evaluator ignores it.
    return {};
}

// NoDigits and UnknownCharacter share a text. EntryProblemMessage adds the offending character for
// the latter.
std::u16string NumberProblemText(NumberProblem problem) {
    switch (problem) {
    case NumberProblem::None:
        return {};
    case NumberProblem::NoDigits:
        return u"a number or a formula is expected";
    case NumberProblem::TwoSeparators:
        return u"a number with two separators (write 1234.5, without a thousands separator)";
    case NumberProblem::AmbiguousGrouping:
        return u"a comma before three digits may be a thousands separator or a decimal comma "
               u"(write 1000 or 1.000)";
    case NumberProblem::FullWidthDigit:
        return u"a full-width digit (type the digits 0 to 9)";
    case NumberProblem::DivisionByZero:
        return u"division by zero";
    case NumberProblem::UnknownCharacter:
        return u"a number or a formula is expected";
    }
    return {};
}

std::u16string EntryProblemMessage(std::u16string_view entry) {
    const EntryCheck check = CheckEntry(entry);
    if (check.Usable())
        return {};
    std::u16string message = u"bad entry " + QuotedForMessage(entry) + u": ";
    // The character is quoted only when the position lies inside the entry.
    if (check.problem == NumberProblem::UnknownCharacter && check.at < entry.size())
        message += u"unexpected " + QuotedForMessage(entry.substr(check.at, 1)) + u"; ";
    return message + NumberProblemText(check.problem);
}

bool IsBlank(char16_t ch) {
    // Space, tab, no-break space, figure space, thin space and narrow no-break space.
    return ch == u' ' || ch == u'\t' || ch == 0x00A0 || ch == 0x2007 || ch == 0x2009 ||
           ch == 0x202F;
}

bool IsMinusSign(char16_t ch) {
    return ch == u'-' || ch == 0x2212;
}

// to_chars writes the shortest form that reads back the same value, which fits the 32 bytes. Only
// the point is swapped: 1234.5 with ',' gives "1234,5", while "1e+20" has no point and stays as it
// is.
std::u16string EntryText(double value, char16_t decimalSign) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::u16string text = FromUtf8(std::string_view(digits, static_cast<size_t>(end - digits)));
    for (char16_t& ch : text) {
        if (ch == u'.')
            ch = decimalSign;
    }
    return text;
}

} // namespace kvx
