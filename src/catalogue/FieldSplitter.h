#pragma once

#include <optional>
#include <string_view>

namespace kvx {

// Splits a definitions line or a rubric text into fields at the separators ';',
// LF and CR the way a classic tokeniser does: leading separators are skipped and
// a run of separators is one boundary, so no field is ever empty. The text ends at
// its first NUL, as it does in the fixed buffers these texts come from.
class FieldSplitter {
public:
    explicit FieldSplitter(std::u16string_view text) : rest_(text.substr(0, text.find(u'\0'))) {}

    static bool IsSeparator(char16_t ch) { return ch == u';' || ch == u'\n' || ch == u'\r'; }

    // The next field, or nothing when the text is used up.
    std::optional<std::u16string_view> Next() {
        size_t start = 0;
        while (start < rest_.size() && IsSeparator(rest_[start]))
            ++start;
        if (start == rest_.size()) {
            rest_ = {};
            return std::nullopt;
        }
        size_t end = start;
        while (end < rest_.size() && !IsSeparator(rest_[end]))
            ++end;
        const std::u16string_view field = rest_.substr(start, end - start);
        rest_.remove_prefix(end);
        return field;
    }

private:
    std::u16string_view rest_;
};

} // namespace kvx
