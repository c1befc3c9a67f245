#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The folder of the running program file (/proc/self/exe), ending with '/'.
std::filesystem::path ProgramFolderOfRunningProgram();

// The user's documents folder: XDG_DOCUMENTS_DIR of xdg-user-dirs (environment,
// then ~/.config/user-dirs.dirs), else ~/Documents. Not created when missing;
// nothing when HOME is unknown.
std::optional<std::filesystem::path> UserDocumentsFolder();

// $XDG_CONFIG_HOME/KVX Divaderar/ and $XDG_CACHE_HOME/KVX Divaderar/ (defaults
// ~/.config and ~/.cache); not created here.
std::filesystem::path UserConfigFolder();
std::filesystem::path UserCacheFolder();

// Names (without folder) of the regular files of a folder that match a pattern
// with '*' and '?' wildcards, compared without regard to ASCII case as the
// pocket computer's file system does; sorted by name.
std::vector<std::u16string> FindFiles(const std::filesystem::path& folder,
                                      std::u16string_view pattern);

bool DeleteFile(const std::filesystem::path& file);

// Gives `file` the content `bytes` with the permission bits `mode`: written to a
// new temporary file of the same folder, then renamed over it. A reader sees the
// old content or the new one, never a part, and a symbolic link in the file's
// place is replaced by the file, never followed to wherever it points. False,
// with the file as it was, when the folder refuses.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                         unsigned mode = 0644);

// Reads a file of UTF-16 little-endian code units, a line at a time.
class Utf16LineReader {
public:
    explicit Utf16LineReader(const std::filesystem::path& file);
    ~Utf16LineReader();
    Utf16LineReader(const Utf16LineReader&) = delete;
    Utf16LineReader& operator=(const Utf16LineReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    // Reads at most maxUnits code units, up to and including the next LF, into
    // line. False at end of file (nothing read). A trailing odd byte is dropped.
    bool ReadLine(std::u16string& line, size_t maxUnits);

private:
    bool Refill();

    std::FILE* file_ = nullptr;
    // Read in blocks: a definitions file of 100,000 lines is read byte by byte
    // otherwise, which dominates its parse.
    std::vector<unsigned char> buffer_;
    size_t position_ = 0;
    size_t end_ = 0;
};

// Converts a UTF-16 path text of the program to a file system path and back.
std::filesystem::path PathFromText(std::u16string_view text);
std::u16string TextFromPath(const std::filesystem::path& path);

} // namespace kvx
