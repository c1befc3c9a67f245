// kvx-set-first-start: marks a program folder as freshly installed, so that the
// program's next start lets the user pick a language and removes the others.
// The installation runs it on the folder it has just filled.
//
//   kvx-set-first-start <program folder>
//
// It sets the value "NewInstall" = 1 under "Software\Tervaluna\KVX Divaderar" in
// the folder's local-machine hive, creating the hive when needed.

#include "platform/Registry.h"
#include "settings/StoredNames.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const std::u16string kProgramKey = kvx::stored::ProgramKey();
constexpr std::u16string_view kFirstStartMarker = kvx::stored::kNewInstall;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || *argv[1] == '\0') {
        std::fprintf(stderr, "usage: kvx-set-first-start <program folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "kvx-set-first-start: %s is not a folder\n", argv[1]);
        return 1;
    }
    kvx::Registry hive(kvx::LocalMachineHiveFile(folder));
    if (!hive.WriteInt(kProgramKey, kFirstStartMarker, 1) ||
        hive.ReadInt(kProgramKey, kFirstStartMarker) != 1) {
        std::fprintf(stderr, "kvx-set-first-start: %s: the marker could not be written\n",
                     hive.DatabaseFile().c_str());
        return 1;
    }
    return 0;
}
