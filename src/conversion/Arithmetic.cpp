#include "conversion/Arithmetic.h"

#include "catalogue/UnitCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace kvx {

namespace {

// The digits, points, exponent letters and exponent signs of the number being
// read. Entries and formulas are short, so the characters stay on the stack; a
// longer number moves to the heap rather than being cut.
class NumberBuffer {
public:
    void Push(char ch) {
        if (heap_.empty() && size_ < sizeof(local_)) {
            local_[size_++] = ch;
            return;
        }
        if (heap_.empty())
            heap_.assign(local_, size_);
        heap_.push_back(ch);
    }

    // The value of the longest leading part that forms a decimal number, then empty.
    double Take();

private:
    char local_[64];
    size_t size_ = 0;
    std::string heap_;
};

// Whether a decimal number that the double range cannot hold is too large (rather
// than too small): its decimal magnitude, leading digits plus exponent, is positive.
bool ExceedsDoubleRange(const char* first, const char* last) {
    long long magnitude = 0;
    bool afterPoint = false;
    bool significant = false;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (afterPoint) {
            // Zeros right after the point lower the magnitude until the first
            // significant digit; later digits no longer change it.
            if (!significant && *p == '0')
                --magnitude;
            else
                significant = true;
        } else if (significant || *p != '0') {
            significant = true;
            ++magnitude;
        }
    }
    if (p == last)
        return magnitude > 0;
    ++p;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+'))
        ++p;
    constexpr long long kSaturation = 1'000'000'000;
    long long exponent = 0;
    for (; p != last; ++p)
        exponent = std::min(exponent * 10 + (*p - '0'), kSaturation);
    return magnitude + (negative ? -exponent : exponent) > 0;
}

double ParseLeadingNumber(const char* first, const char* last) {
    // from_chars takes the longest leading part that matches, as the evaluator
    // wants, and never looks at the locale.
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc())
        return value;
    if (error == std::errc::result_out_of_range)
        return ExceedsDoubleRange(first, end) ? std::numeric_limits<double>::infinity() : 0.0;
    return 0.0;
}

double NumberBuffer::Take() {
    double value = 0;
    if (heap_.empty()) {
        value = ParseLeadingNumber(local_, local_ + size_);
    } else {
        value = ParseLeadingNumber(heap_.data(), heap_.data() + heap_.size());
        heap_.clear();
    }
    size_ = 0;
    return value;
}

constexpr char16_t kNoOperator = 0;
constexpr char16_t kEndMarker = 1;

double Combine(double accumulator, char16_t pending, double number) {
    switch (pending) {
    case u'+':
        return accumulator + number;
    case u'-':
        return accumulator - number;
    case u'*':
        return accumulator * number;
    case u'/':
        return accumulator / number;
    default:
        return number;
    }
}

// "%.15g" needs at most 22 characters ("-1.23456789012345e-308").
constexpr size_t kCarriedCapacity = 32;

size_t WriteCarriedValue(double value, char16_t (&out)[kCarriedCapacity]) {
    char text[kCarriedCapacity];
    size_t length = 0;
    if (std::isinf(value)) {
        const std::string_view infinity = value > 0 ? "1e+999" : "-1e+999";
        length = infinity.copy(text, infinity.size());
    } else {
        length = static_cast<size_t>(
            std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 15).ptr -
            text);
    }
    std::copy(text, text + length, out);
    return length;
}

// A unit's formula is at most 63 characters, and the carried value at most 22,
// so the substituted text of a conversion step fits the stack.
constexpr size_t kSubstitutedCapacity = 1536;

bool SkippedByTheEvaluator(char16_t ch) {
    return !((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u',' || ch == u'e' || ch == u'E' ||
             ch == u'+' || ch == u'-' || ch == u'*' || ch == u'/');
}

// Whether a "$" of the formula stands right after an operator. A negative value
// put there would read as an operator of its own with a zero operand (1/$ with
// -5 is 1/0 - 5), a number that has nothing to do with the conversion. A "$" at
// the start reads its sign as the leading sign, which is right.
bool ValueFollowsAnOperator(std::u16string_view formula) {
    for (size_t at = formula.find(u'$'); at != std::u16string_view::npos;
         at = formula.find(u'$', at + 1)) {
        size_t before = at;
        while (before > 0 && SkippedByTheEvaluator(formula[before - 1]))
            --before;
        if (before == 0)
            continue;
        const char16_t ch = formula[before - 1];
        if (ch == u'+' || ch == u'-' || ch == u'*' || ch == u'/')
            return true;
    }
    return false;
}

double EvaluateWithValue(std::u16string_view formula, std::u16string_view valueText) {
    const size_t markers = static_cast<size_t>(std::count(formula.begin(), formula.end(), u'$'));
    const size_t length = formula.size() - markers + markers * valueText.size();
    if (length > kSubstitutedCapacity)
        return EvaluateExpression(SubstituteValue(formula, valueText));
    char16_t text[kSubstitutedCapacity];
    char16_t* out = text;
    for (const char16_t ch : formula) {
        if (ch == u'$')
            out = std::copy(valueText.begin(), valueText.end(), out);
        else
            *out++ = ch;
    }
    return EvaluateExpression(std::u16string_view(text, length));
}

} // namespace

double EvaluateExpression(std::u16string_view text) {
    double accumulator = 0;
    char16_t pending = kNoOperator;
    NumberBuffer number;
    const size_t last = text.size() - 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        char16_t current = kNoOperator;
        switch (ch) {
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
        case u'.':
        case u'e':
        case u'E':
            number.Push(static_cast<char>(ch));
            break;
        case u',':
            number.Push('.');
            break;
        case u'-':
        case u'+':
        case u'\u2212':
            // A sign right after an exponent letter belongs to the number.
            if (i > 0 && (text[i - 1] == u'e' || text[i - 1] == u'E'))
                number.Push(ch == u'+' ? '+' : '-');
            else
                current = ch == u'+' ? u'+' : u'-';
            break;
        case u'*':
        case u'/':
            current = ch;
            break;
        case u' ':
        case u'\t':
        case u'\u00A0':
        case u'\u2007':
        case u'\u2009':
        case u'\u202F':
            // Blanks group digits ("1 234"), as people write long numbers.
            break;
        default:
            // A character without a meaning here makes no number: skipping it
            // would turn "5x3" into 53 without a word.
            return std::numeric_limits<double>::quiet_NaN();
        }
        // The last character closes the number whatever it is, so an operator
        // there has no effect.
        if (i == last)
            current = kEndMarker;
        if (current != kNoOperator) {
            accumulator = Combine(accumulator, pending, number.Take());
            pending = current;
        }
    }
    return accumulator;
}

std::u16string SubstituteValue(std::u16string_view formula, std::u16string_view valueText) {
    std::u16string result;
    result.reserve(formula.size() + valueText.size());
    for (const char16_t ch : formula) {
        if (ch == u'$')
            result.append(valueText);
        else
            result.push_back(ch);
    }
    return result;
}

std::u16string FormatCarriedValue(double value) {
    char16_t text[kCarriedCapacity];
    return std::u16string(text, WriteCarriedValue(value, text));
}

namespace {

// One step of the chain: the value carried into the formula. A not-a-number value
// has no decimal text the next formula could read, so it ends the chain as it
// is; a negative value right after an operator ends it without a result.
std::optional<double> CarryInto(std::u16string_view formula, double value) {
    if (std::isnan(value))
        return value;
    char16_t carried[kCarriedCapacity];
    const size_t length = WriteCarriedValue(value, carried);
    if (carried[0] == u'-' && ValueFollowsAnOperator(formula))
        return std::nullopt;
    return EvaluateWithValue(formula, std::u16string_view(carried, length));
}

} // namespace

std::optional<double> ConvertEntry(std::u16string_view entry, const UnitDef& source,
                                   const UnitDef& target) {
    const std::optional<double> base = CarryInto(source.ToBase(), EvaluateExpression(entry));
    if (!base)
        return std::nullopt;
    return CarryInto(target.FromBase(), *base);
}

std::u16string FormatResult(double value, ResultNotation notation, int precision) {
    // 0/0 has its sign bit set on most machines; a sign means nothing here.
    if (std::isnan(value))
        return u"nan";
    precision = std::clamp(precision, 0, 10);
    std::chars_format format = std::chars_format::general;
    if (notation == ResultNotation::Exponent)
        format = std::chars_format::scientific;
    else if (notation == ResultNotation::Fixed)
        format = std::chars_format::fixed;

    // Fixed notation of the largest double: 309 digits, the point and 10 decimals.
    char text[400];
    const char* first = text;
    const char* end = std::to_chars(text, text + sizeof(text), value, format, precision).ptr;
    if (notation == ResultNotation::Fixed && std::find(first, end, '.') != end) {
        while (end != first && end[-1] == '0')
            --end;
        if (end != first && end[-1] == '.')
            --end;
    }
    return std::u16string(first, end);
}

} // namespace kvx
