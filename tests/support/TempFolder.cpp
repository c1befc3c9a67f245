#include "support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace kvx::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvx-test-XXXXXX").string();
    if (const char* made = ::mkdtemp(pattern.data()))
        path_ = made;
    else
        std::abort(); // a test without its own folder could touch shared files
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kvx::test
