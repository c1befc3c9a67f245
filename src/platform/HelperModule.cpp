#include "platform/HelperModule.h"

#include "platform/Files.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace kvx {

void* LoadHelperModule(std::string_view name) {
    const std::string file = "modules/" + std::string(name) + ".so";
    // A relative path would be looked up from the working folder, whatever lies there.
    std::vector<std::filesystem::path> candidates;
    if (const auto folder = ProgramFolderOfRunningProgram(); !folder.empty())
        candidates.push_back(folder / file);
#ifdef KVX_BUILD_PROGRAM_DIR
    candidates.push_back(std::filesystem::path(KVX_BUILD_PROGRAM_DIR) / file);
#endif
    for (const auto& candidate : candidates) {
        if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    // The failure would otherwise surface at the next dlerror() of another caller.
    ::dlerror();
    return nullptr;
}

void* FindHelperExport(void* module, const char* exportName) {
    return module ? ::dlsym(module, exportName) : nullptr;
}

} // namespace kvx
