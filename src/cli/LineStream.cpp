#include "cli/LineStream.h"

#include "cli/Converter.h"
#include "cli/ExitStatus.h"
#include "platform/Text.h"
#include "session/Request.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace kvx {

namespace {

constexpr size_t kBlockBytes = 1 << 16;
// A line longer than this is no conversion; it is reported and skipped rather
// than held, so that memory stays bounded whatever the input.
constexpr size_t kLongestLine = 1 << 16;

bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The bytes of the blank at `at`: an ASCII one, or the no-break space (C2 A0),
// figure space (E2 80 87), thin space (E2 80 89) or narrow no-break space (E2 80
// AF) that other keyboards and pasted text put between words; 0 for none.
size_t BlankBytes(std::string_view line, size_t at) {
    if (IsSpace(line[at]))
        return 1;
    const std::string_view rest = line.substr(at);
    if (rest.starts_with("\xC2\xA0"))
        return 2;
    if (rest.starts_with("\xE2\x80\x87") || rest.starts_with("\xE2\x80\x89") ||
        rest.starts_with("\xE2\x80\xAF"))
        return 3;
    return 0;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquoted(std::string_view field) {
    if (field.size() >= 2 && (field.front() == '"' || field.front() == '\'') &&
        field.back() == field.front())
        return field.substr(1, field.size() - 2);
    return field;
}

// Writes everything, however the descriptor takes it; false when it takes no more.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

class LineConverter {
public:
    LineConverter(int output, Converter& converter, bool json, bool unitSuffix)
        : output_(output), converter_(converter), json_(json), unitSuffix_(unitSuffix) {
        out_.reserve(kBlockBytes + 1024);
    }

    void Line(std::string_view line) {
        ++number_;
        SplitLineFields(line, fields_);
        const auto& fields = fields_;
        if (fields.empty())
            return;
        Request request;
        const bool split = SplitRequest(fields, request);
        if (!split || !Convert(request)) {
            // "5 ft 3 in" cm, 5ft3in cm: a quantity of several parts.
            error_.clear();
            const QuantityReading read =
                converter_.ConvertQuantity(fields, split, result_, entry_, error_);
            if (read != QuantityReading::Converted) {
                if (read == QuantityReading::NotAQuantity && !split)
                    Report(u"expected three fields: ENTRY FROM TO (or ENTRY FROM to TO)");
                else
                    Report(read == QuantityReading::NotAQuantity ? plainError_ : error_);
                return;
            }
        }
        if (json_) {
            converter_.AppendJson(out_, entry_, result_);
        } else if (result_.parts.empty()) {
            for (const char16_t ch : result_.text)
                out_.push_back(static_cast<char>(ch)); // numbers, signs, points: ASCII
            if (unitSuffix_)
                out_ += converter_.UnitSuffix(result_.to);
        } else {
            out_ += ToUtf8(result_.text); // the parts' symbols: "°", "′"
        }
        out_.push_back('\n');
        if (out_.size() >= kBlockBytes)
            Flush();
    }

    // The plain form, ENTRY FROM TO; false with its message kept.
    bool Convert(const Request& request) {
        // Entries are ASCII nearly always: no decoding then.
        entry_.clear();
        bool ascii = true;
        for (const char ch : request.entry) {
            if (static_cast<unsigned char>(ch) >= 0x80) {
                ascii = false;
                break;
            }
            entry_.push_back(static_cast<char16_t>(ch));
        }
        if (!ascii)
            entry_ = FromUtf8(request.entry);
        return converter_.Convert(entry_, request.from, request.to, result_, plainError_);
    }

    void TooLong() {
        ++number_;
        Report(u"line too long");
    }

    bool Flush() {
        const bool written = open_ && WriteAll(output_, out_);
        open_ = written;
        out_.clear();
        return written;
    }

    bool Failed() const { return failed_; }
    bool Open() const { return open_; }

private:
    void Report(std::u16string_view message) {
        failed_ = true;
        if (json_) {
            // The line's own object, so that the output keeps one line per request.
            Converter::AppendJsonError(out_, message);
            out_.push_back('\n');
        }
        std::fprintf(stderr, "kvx: line %zu: %s\n", number_, ToUtf8(message).c_str());
    }

    int output_;
    Converter& converter_;
    bool json_;
    bool unitSuffix_;
    bool failed_ = false;
    bool open_ = true;
    size_t number_ = 0;
    std::string out_;
    std::vector<std::string_view> fields_;
    std::u16string entry_;
    std::u16string error_;
    std::u16string plainError_;
    Conversion result_;
};

} // namespace

void SplitLineFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    if (line.find('\t') != std::string_view::npos) {
        if (Trimmed(line).empty())
            return;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(Unquoted(Trimmed(line.substr(start, tab - start))));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        return;
    }
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && BlankBytes(line, at) > 0)
            at += BlankBytes(line, at);
        if (at == line.size())
            break;
        const char quote = line[at];
        if (quote == '"' || quote == '\'') {
            const size_t close = line.find(quote, at + 1);
            if (close != std::string_view::npos) {
                fields.push_back(line.substr(at + 1, close - at - 1));
                at = close + 1;
                continue;
            }
        }
        const size_t start = at;
        while (at < line.size() && BlankBytes(line, at) == 0)
            ++at;
        fields.push_back(line.substr(start, at - start));
    }
}

int ConvertLines(int input, int output, Converter& converter, bool json, bool unitSuffix) {
    LineConverter lines(output, converter, json, unitSuffix);
    std::string pending;   // the start of a line that the last block cut
    bool skipping = false; // inside a line already reported as too long
    std::string block(kBlockBytes, '\0');
    for (;;) {
        const ssize_t got = ::read(input, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        std::string_view data(block.data(), static_cast<size_t>(got));
        while (!data.empty() && lines.Open()) {
            const size_t end = data.find('\n');
            if (end == std::string_view::npos) {
                if (!skipping && pending.size() + data.size() > kLongestLine) {
                    lines.TooLong();
                    pending.clear();
                    skipping = true;
                }
                if (!skipping)
                    pending.append(data);
                break;
            }
            if (skipping) {
                skipping = false;
            } else if (pending.empty()) {
                lines.Line(data.substr(0, end));
            } else {
                pending.append(data.substr(0, end));
                lines.Line(pending);
                pending.clear();
            }
            data.remove_prefix(end + 1);
        }
        if (!lines.Open())
            break;
    }
    if (!pending.empty() && !skipping)
        lines.Line(pending);
    const bool written = lines.Flush();
    return lines.Failed() || !written ? kExitFailed : kExitSuccess;
}

} // namespace kvx
