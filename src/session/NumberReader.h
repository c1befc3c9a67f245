#pragma once

// What a number is, wherever a request holds one: the glued "12ft", the entry
// "1.5*3", the amounts of a quantity ("2 1/2 cups", "5,25 m") and the entry that
// the find field hands to the conversion screen. One reader decides it, so that a
// form of request cannot read "1,234.5" or "−5" differently from another.
//
// A number is an optional sign ('-', '+' or the minus sign U+2212), digits with at
// most one decimal sign ('.' or ','), and an exponent ("e-3") only where a digit
// follows it, so that the "e" of "12em" stays with the unit. A number that holds
// both decimal signs, or one of them twice ("1,234.5", "1.000.000"), or a comma
// followed by exactly three digits ("1,000", a thousand or one?) is refused: a
// group separator read as a decimal sign gives a wrong answer that looks right.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvx {

enum class NumberProblem {
    None,
    NoDigits,
    TwoSeparators,     // "1,234.5", "1.000.000"
    AmbiguousGrouping, // "1,000"
    FullWidthDigit,    // "１２": another keyboard's digits
    DivisionByZero,    // "1/0" in an amount
    UnknownCharacter,  // in an entry: a letter, a bracket
};

struct NumberReading {
    double value = 0;
    // Code units (of the text's own encoding) that the number takes; 0 when the
    // text does not start with one.
    size_t length = 0;
    NumberProblem problem = NumberProblem::NoDigits;
    bool Read() const { return problem == NumberProblem::None; }
};

// The number at the start of the text, in UTF-16 or UTF-8. A full-width digit at
// the start is a problem of its own, so that its message can say so.
NumberReading ReadLeadingNumber(std::u16string_view text);
NumberReading ReadLeadingNumber(std::string_view text);

// An amount of a quantity: a number, "3/8", or a whole number and a fraction
// "2 1/2" (blanks between them). A fraction's numbers carry no sign.
NumberReading ReadAmount(std::u16string_view text);

// An entry: numbers joined by the operators + - * / (evaluated from left to
// right), blanks anywhere. The first problem found; `at` is where it lies.
struct EntryCheck {
    NumberProblem problem = NumberProblem::None;
    size_t at = 0;
    bool Usable() const { return problem == NumberProblem::None; }
};
EntryCheck CheckEntry(std::u16string_view entry);

// "bad entry "1,234.5": a number with two decimal signs", as kvx and the find
// field say it; empty when the entry is usable.
std::u16string EntryProblemMessage(std::u16string_view entry);

// The message for a number that an amount or a glued number could not read.
std::u16string NumberProblemText(NumberProblem problem);

// A blank between words: space, tab, no-break space, thin and narrow no-break
// spaces, figure space.
bool IsBlank(char16_t ch);
bool IsMinusSign(char16_t ch);

// A value as an entry that the evaluator reads back exactly ("5.25", "-1e-07"),
// with the decimal sign that the language's keypad types.
std::u16string EntryText(double value, char16_t decimalSign = u'.');

} // namespace kvx
