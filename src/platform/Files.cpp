#include "platform/Files.h"

#include "platform/ProgramInfo.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kvx {

namespace {

std::optional<std::filesystem::path> HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0')
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

// An XDG base folder from its variable; relative values are invalid and ignored.
std::filesystem::path BaseFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value != nullptr && *value == '/')
        return std::filesystem::path(value);
    return HomeFolder().value_or(std::filesystem::path("/")) / fallbackBelowHome;
}

// Reads the value of one line of user-dirs.dirs, a shell assignment such as
//   XDG_DOCUMENTS_DIR="$HOME/Dokumente"
// whose value is either "$HOME" followed by a path or an absolute path.
std::optional<std::filesystem::path> ParseUserDirsLine(std::string_view line,
                                                       std::string_view variable,
                                                       const std::filesystem::path& home) {
    const auto skipBlanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with(variable))
        return std::nullopt;
    line.remove_prefix(variable.size());
    skipBlanks();
    if (!line.starts_with('='))
        return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    const bool quoted = line.starts_with('"');
    if (quoted)
        line.remove_prefix(1);

    std::string value;
    bool relativeToHome = false;
    if (line.starts_with("$HOME")) {
        line.remove_prefix(5);
        relativeToHome = true;
    } else if (line.starts_with("${HOME}")) {
        line.remove_prefix(7);
        relativeToHome = true;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    while (!line.empty()) {
        const char ch = line.front();
        line.remove_prefix(1);
        if (quoted && ch == '"')
            break;
        if (!quoted && (ch == ' ' || ch == '\t' || ch == '#'))
            break;
        if (ch == '\\' && !line.empty()) {
            value.push_back(line.front());
            line.remove_prefix(1);
            continue;
        }
        value.push_back(ch);
    }
    if (!relativeToHome)
        return std::filesystem::path(value);
    if (!value.empty() && value.front() != '/')
        return std::nullopt; // "$HOMEfoo" names no folder
    std::string_view rest = value;
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    return rest.empty() ? home : home / rest;
}

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    size_t n = 0;
    size_t p = 0;
    size_t starAt = std::u16string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || FoldAsciiCase(pattern[p]) == FoldAsciiCase(name[n]))) {
            ++n;
            ++p;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::filesystem::path ProgramFolderOfRunningProgram() {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return program.parent_path() / "";
}

std::optional<std::filesystem::path> UserDocumentsFolder() {
    if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"); value != nullptr && *value != '\0')
        return std::filesystem::path(value);
    const auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    // Read with C I/O: every kvx conversion asks, and a file stream costs more to
    // set up than the few lines of the file. The file is a few hundred bytes;
    // what lies beyond 64 KiB of it is no user's folder list.
    std::string content;
    const std::filesystem::path file = BaseFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
    if (std::FILE* dirs = std::fopen(file.c_str(), "rb")) {
        content.resize(64 * 1024);
        content.resize(std::fread(content.data(), 1, content.size(), dirs));
        std::fclose(dirs);
    }
    std::optional<std::filesystem::path> documents;
    std::string_view rest = content;
    // The last assignment wins, as it would in the shell.
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (auto parsed = ParseUserDirsLine(line, "XDG_DOCUMENTS_DIR", *home))
            documents = std::move(parsed);
    }
    return documents ? documents : *home / "Documents";
}

std::filesystem::path UserConfigFolder() {
    return BaseFolder("XDG_CONFIG_HOME", ".config") / kProgramNameUtf8 / "";
}

std::filesystem::path UserCacheFolder() {
    return BaseFolder("XDG_CACHE_HOME", ".cache") / kProgramNameUtf8 / "";
}

std::vector<std::u16string> FindFiles(const std::filesystem::path& folder,
                                      std::u16string_view pattern) {
    std::vector<std::u16string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code statusError;
        if (!it->is_regular_file(statusError))
            continue;
        std::u16string name = TextFromPath(it->path().filename());
        if (MatchesPattern(name, pattern))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const auto foldedA = FoldAsciiCase(a);
        const auto foldedB = FoldAsciiCase(b);
        return foldedA != foldedB ? foldedA < foldedB : a < b;
    });
    return names;
}

bool DeleteFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file, ec)))
        return false;
    return std::filesystem::remove(file, ec) && !ec;
}

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes, unsigned mode) {
    // mkstemp creates the name exclusively: nothing planted there is opened.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        done += written ? static_cast<size_t>(wrote) : 0;
    }
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

Utf16LineReader::Utf16LineReader(const std::filesystem::path& file)
    : file_(std::fopen(file.c_str(), "rb")) {}

Utf16LineReader::~Utf16LineReader() {
    if (file_ != nullptr)
        std::fclose(file_);
}

bool Utf16LineReader::Refill() {
    // An odd byte left over from the last block is the first half of a unit.
    const size_t leftover = end_ - position_;
    if (buffer_.empty())
        buffer_.resize(64 * 1024);
    if (leftover > 0)
        buffer_[0] = buffer_[position_];
    position_ = 0;
    end_ = leftover + std::fread(buffer_.data() + leftover, 1, buffer_.size() - leftover, file_);
    return end_ >= 2;
}

bool Utf16LineReader::ReadLine(std::u16string& line, size_t maxUnits) {
    line.clear();
    if (file_ == nullptr)
        return false;
    while (line.size() < maxUnits) {
        if (end_ - position_ < 2 && !Refill())
            break; // end of file; an odd last byte of a damaged file is dropped
        const auto unit = static_cast<char16_t>(buffer_[position_] | (buffer_[position_ + 1] << 8));
        position_ += 2;
        line.push_back(unit);
        if (unit == u'\n')
            break;
    }
    return !line.empty();
}

std::filesystem::path PathFromText(std::u16string_view text) {
    return std::filesystem::path(ToUtf8(text));
}

std::u16string TextFromPath(const std::filesystem::path& path) {
    return FromUtf8(path.native());
}

} // namespace kvx
