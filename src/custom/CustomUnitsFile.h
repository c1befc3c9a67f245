#pragma once

// The user's custom units file: UTF-16 little-endian text without a byte-order
// mark, in the user's documents folder. It exists only while it has content.

#include "catalogue/DefinitionsParser.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// The most code units the editor takes into its text box: as much as the
// catalogue reads of the file. A larger file is shown only in part and never
// written back, so that its end is not lost.
inline constexpr size_t kEditableCustomUnits = kUnitsFileMaxBytes / 2;

// The file in the documents folder; empty when the folder is unknown.
std::filesystem::path
CustomUnitsFilePath(const std::optional<std::filesystem::path>& documentsFolder);

struct CustomUnitsText {
    std::u16string text;
    // False when the file held more than the reader took.
    bool complete = true;
    // The file is no UTF-16 little-endian text (LooksLikeUtf16LittleEndian): what
    // the text box shows of it is not what its author wrote.
    bool notUtf16 = false;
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

// The text to save after an edit. A text box shows a file's line ends ("\r\n",
// "\n", "\r", U+2029) all as one kind of break, the block separator U+2029 of
// its raw text, and hands back its plain text with no-break spaces made into
// spaces and U+2028 into line feeds. Saving that would change what the user never
// touched. So the part of the box's raw text that still matches what it showed
// at loading keeps the file's own characters; only the edited stretch between
// them is taken from the box, its breaks written as the file's usual line end
// ("\r\n" when most of its lines end so, else "\n").
//   original: the file's text as read; shownAtLoad: the box's raw text right
//   after loading it; shownNow: the box's raw text now.
std::u16string MergeEditedText(std::u16string_view original, std::u16string_view shownAtLoad,
                               std::u16string_view shownNow);

} // namespace kvx
