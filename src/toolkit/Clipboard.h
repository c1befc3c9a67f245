#pragma once

// The clipboard as the program uses it: Unicode text only.

#include <optional>
#include <string>
#include <string_view>

namespace kvx {

bool ClipboardHasText();
// Nothing when the clipboard holds no text.
std::optional<std::u16string> ReadClipboardText();
// Empties the clipboard and puts the text on it; false when there is no clipboard.
bool WriteClipboardText(std::u16string_view text);

} // namespace kvx
