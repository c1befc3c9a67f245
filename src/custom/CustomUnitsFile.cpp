#include "custom/CustomUnitsFile.h"

#include "platform/Text.h"
#include "settings/CatalogueBuilder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    if (result.complete && pendingByte >= 0) {
        if (result.text.size() < maxUnits)
            result.text.push_back(static_cast<char16_t>(pendingByte));
        else
            result.complete = false;
    }
    if (result.text.size() > 1 &&
        (result.text[0] == kByteOrderMark || result.text[0] == kSwappedByteOrderMark))
        result.text.erase(0, 1);
    return result;
}

bool WriteCustomUnitsFile(const std::filesystem::path& file, std::u16string_view text) {
    if (file.empty())
        return false;
    if (text.empty())
        return DeleteIfPresent(file);

    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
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

} // namespace kvx
