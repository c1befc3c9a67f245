#include "language/LocaliseWindow.h"

#include "language/LanguageModule.h"
#include "toolkit/Dialog.h"

#include <limits>

namespace kvx {

namespace {

constexpr size_t kCaptionCharacters = 15;
constexpr unsigned long long kNumberLimit = std::numeric_limits<uint32_t>::max();

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Only numbers that can name a text reach the module: any other number (negative,
// or beyond the 16-bit ids) names a text no module has.
std::u16string TextOfNumber(long long number, const TextLookup& getText) {
    if (number <= 0 || number > std::numeric_limits<uint16_t>::max())
        return {};
    return getText(static_cast<uint16_t>(number));
}

std::u16string TextOf(const char16_t* templateText) {
    return templateText ? std::u16string(templateText) : std::u16string();
}

} // namespace

long long ReadLeadingNumber(const std::u16string& caption) {
    const std::u16string head = caption.substr(0, kCaptionCharacters);
    size_t i = 0;
    while (i < head.size() && IsBlank(head[i]))
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == u'+' || head[i] == u'-')) {
        negative = head[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < head.size() && IsDigit(head[i]); ++i)
        value = value * 10 + (head[i] - u'0'); // 15 characters cannot overflow
    return negative ? -value : value;
}

unsigned long long ReadWholeNumber(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i == text.size())
        return 0;
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return 0;
        value = value * 10 + (text[i] - u'0');
        if (value > kNumberLimit)
            return 0;
    }
    return value;
}

void LocaliseWindow(Dialog& window, bool titleFlag, const uint16_t* list,
                    const TextLookup& getText) {
    // The text ids go from the template straight to the lookup: what the controls
    // show at the moment plays no part.
    const DialogTemplate* layout = window.CurrentTemplate();
    if (!layout)
        return;
    if (titleFlag) {
        const long long number = ReadLeadingNumber(TextOf(layout->caption));
        if (number != 0)
            window.SetCaption(TextOfNumber(number, getText));
    }
    if (!list)
        return;
    for (const uint16_t* id = list; *id != 0; ++id) {
        const ControlTemplate* control = layout->FindControl(*id);
        const unsigned long long number = control ? ReadWholeNumber(TextOf(control->text)) : 0;
        if (number == 0)
            return;
        window.SetControlText(*id, TextOfNumber(static_cast<long long>(number), getText));
    }
}

void LocaliseWindow(Dialog& window, bool titleFlag, const uint16_t* list) {
    LocaliseWindow(window, titleFlag, list, [](uint16_t id) { return Language().GetText(id); });
}

} // namespace kvx
