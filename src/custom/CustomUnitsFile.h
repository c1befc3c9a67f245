#pragma once

// The user's custom units file: UTF-16 little-endian text without a byte-order
// mark, in the user's documents folder. It exists only while it has content.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// The most code units the editor takes into its text box. A larger file is shown
// only in part and never written back, so that its end is not lost.
inline constexpr size_t kEditableCustomUnits = 4u * 1024u * 1024u;

// The file in the documents folder; empty when the folder is unknown.
std::filesystem::path
CustomUnitsFilePath(const std::optional<std::filesystem::path>& documentsFolder);

struct CustomUnitsText {
    std::u16string text;
    // False when the file held more than the reader took.
    bool complete = true;
};

// The file's text with a leading byte-order mark dropped (only from a text longer
// than one character). A trailing odd byte is kept as a character of its own value
// rather than dropped. Nothing when the file can't be opened.
std::optional<CustomUnitsText> ReadCustomUnitsFile(const std::filesystem::path& file,
                                                   size_t maxUnits = kEditableCustomUnits);

// Writes the text's code units as they are, or deletes the file for an empty text
// (a missing file is no error). The text goes to a temporary file beside the old
// one, which replaces it only once completely written: a failed save leaves the
// old file as it was. False when the file could not be written or deleted.
bool WriteCustomUnitsFile(const std::filesystem::path& file, std::u16string_view text);

} // namespace kvx
