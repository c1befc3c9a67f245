#pragma once

// Dialog templates carry numbers where the wording goes: the caption and the texts
// of labels and buttons are ids of language texts, replaced when the dialog starts
// and again after every re-layout.

#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

class Dialog;

using TextLookup = std::function<std::u16string(uint16_t id)>;

// The numbers are read from the dialog's current template. With the title flag,
// a caption that begins with a number other than 0 becomes that text. Then the
// controls of the 0-terminated list (or none) are visited in order: each one whose
// whole template text is a number becomes that text, and the pass stops at the
// first that isn't, reads as 0 or isn't in the template.
void LocaliseWindow(Dialog& window, bool titleFlag, const uint16_t* list);
void LocaliseWindow(Dialog& window, bool titleFlag, const uint16_t* list,
                    const TextLookup& getText);

// The number a caption begins with, from its first 15 characters: leading blanks
// and a sign allowed, read up to the first character that is not a digit; 0 when
// there is no number.
long long ReadLeadingNumber(const std::u16string& caption);

// A control text as an unsigned number: the whole text (after leading blanks) must
// be digits; anything else reads as 0.
unsigned long long ReadWholeNumber(const std::u16string& text);

} // namespace kvx
