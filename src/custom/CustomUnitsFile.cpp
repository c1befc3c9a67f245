#include "custom/CustomUnitsFile.h"

#include "platform/Text.h"
#include "settings/CatalogueBuilder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kvx {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;

// Writes every byte, retrying short writes and interruptions.
bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool DeleteIfPresent(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(file, error);
    return !error;
}

} // namespace

std::filesystem::path
CustomUnitsFilePath(const std::optional<std::filesystem::path>& documentsFolder) {
    if (!documentsFolder || documentsFolder->empty())
        return {};
    return FileInFolder(*documentsFolder, kCustomUnitsFileName);
}

std::optional<CustomUnitsText> ReadCustomUnitsFile(const std::filesystem::path& file,
                                                   size_t maxUnits) {
    if (file.empty())
        return std::nullopt;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return std::nullopt;
    CustomUnitsText result;
    std::vector<unsigned char> block(64 * 1024);
    int pendingByte = -1;
    while (true) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0)
            break;
        for (size_t i = 0; i < got; ++i) {
            if (pendingByte < 0) {
                pendingByte = block[i];
                continue;
            }
            if (result.text.size() >= maxUnits) {
                result.complete = false;
                break;
            }
            result.text.push_back(static_cast<char16_t>(pendingByte | (block[i] << 8)));
            pendingByte = -1;
        }
        if (!result.complete)
            break;
    }
    std::fclose(in);
    // The odd byte says nothing of the encoding: 8-bit text has odd lengths as
    // often as even ones.
    bool oddByteKept = false;
    if (result.complete && pendingByte >= 0) {
        if (result.text.size() < maxUnits) {
            result.text.push_back(static_cast<char16_t>(pendingByte));
            oddByteKept = true;
        } else {
            result.complete = false;
        }
    }
    if (result.text.size() > 1 &&
        (result.text[0] == kByteOrderMark || result.text[0] == kSwappedByteOrderMark))
        result.text.erase(0, 1);
    std::u16string_view content = result.text;
    if (oddByteKept)
        content.remove_suffix(1);
    if (!content.empty() && (content[0] == kByteOrderMark || content[0] == kSwappedByteOrderMark))
        content.remove_prefix(1);
    result.notUtf16 = !LooksLikeUtf16LittleEndian(content);
    return result;
}

namespace {

// The temporary file of a save: "." and the file's name, then six characters
// that mkstemp chooses.
std::string TemporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".";
}

// A save killed between writing its temporary file and renaming it leaves the
// file behind; the next save removes it. A temporary file younger than a minute
// may belong to a save running in another copy of the program and stays.
void RemoveStaleTemporaryFiles(const std::filesystem::path& file) {
    const std::string prefix = TemporaryPrefix(file);
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code entryError;
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !it->is_regular_file(entryError))
            continue;
        const auto written = std::filesystem::last_write_time(it->path(), entryError);
        if (!entryError && written < oldest)
            std::filesystem::remove(it->path(), entryError);
    }
}

} // namespace

bool WriteCustomUnitsFile(const std::filesystem::path& file, std::u16string_view text) {
    if (file.empty())
        return false;
    RemoveStaleTemporaryFiles(file);
    if (text.empty())
        return DeleteIfPresent(file);

    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    std::string temporary = (folder / TemporaryPrefix(file)).string() + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The new file keeps the old one's permissions; a new file gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    const std::vector<uint8_t> bytes = Utf16LittleEndianBytes(text);
    bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

constexpr char16_t kBlockBreak = 0x2029;

// Where each character of the box's text at loading starts in the file's text
// (one more entry for the end), or nothing when the box changed the text in a way
// other than its line ends.
std::optional<std::vector<size_t>> AlignShownWithOriginal(std::u16string_view original,
                                                          std::u16string_view shown) {
    std::vector<size_t> starts;
    starts.reserve(shown.size() + 1);
    size_t at = 0;
    for (const char16_t ch : shown) {
        starts.push_back(at);
        if (at >= original.size())
            return std::nullopt;
        const char16_t was = original[at];
        if (ch == was)
            ++at;
        else if (ch == kBlockBreak && was == u'\r' && at + 1 < original.size() &&
                 original[at + 1] == u'\n')
            at += 2;
        else if (ch == kBlockBreak && (was == u'\n' || was == u'\r'))
            ++at;
        else
            return std::nullopt;
    }
    if (at != original.size())
        return std::nullopt;
    starts.push_back(at);
    return starts;
}

std::u16string_view UsualLineEnd(std::u16string_view original) {
    size_t crlf = 0;
    size_t lf = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        if (original[i] != u'\n')
            continue;
        if (i > 0 && original[i - 1] == u'\r')
            ++crlf;
        else
            ++lf;
    }
    return crlf > lf ? u"\r\n" : u"\n";
}

void AppendWithLineEnds(std::u16string& out, std::u16string_view shown,
                        std::u16string_view lineEnd) {
    for (const char16_t ch : shown) {
        if (ch == kBlockBreak)
            out.append(lineEnd);
        else
            out.push_back(ch);
    }
}

} // namespace

std::u16string MergeEditedText(std::u16string_view original, std::u16string_view shownAtLoad,
                               std::u16string_view shownNow) {
    const std::u16string_view lineEnd = UsualLineEnd(original);
    const auto starts = AlignShownWithOriginal(original, shownAtLoad);
    std::u16string merged;
    if (!starts) {
        AppendWithLineEnds(merged, shownNow, lineEnd);
        return merged;
    }
    size_t prefix = 0;
    const size_t shorter = std::min(shownAtLoad.size(), shownNow.size());
    while (prefix < shorter && shownAtLoad[prefix] == shownNow[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix &&
           shownAtLoad[shownAtLoad.size() - 1 - suffix] == shownNow[shownNow.size() - 1 - suffix])
        ++suffix;
    merged.append(original.substr(0, (*starts)[prefix]));
    AppendWithLineEnds(merged, shownNow.substr(prefix, shownNow.size() - suffix - prefix), lineEnd);
    merged.append(original.substr((*starts)[shownAtLoad.size() - suffix]));
    return merged;
}

} // namespace kvx
