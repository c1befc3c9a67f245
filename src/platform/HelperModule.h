#pragma once

// The program's helper modules: shared objects in modules/ of the program folder
// that hold what only some runs need (libcurl for a download, Qt Network for the
// connection watcher, Qt Svg for a picture at a size the build did not render),
// so that a start of the program maps none of it.

#include <string_view>

namespace kvx {

// Loads modules/<name>.so beside the running program, else (a test or benchmark
// program of the build) the one of the build's program folder. A helper module
// is never unloaded: libcurl's global state and Qt's network backend live in
// them for the rest of the run. Null when neither file loads.
void* LoadHelperModule(std::string_view name);

// The address of an export of a loaded helper module; null when the module is
// null or exports no such name.
void* FindHelperExport(void* module, const char* exportName);

// The exported function exportName of the helper module name, as Function.
template <typename Function>
Function LoadHelperFunction(std::string_view name, const char* exportName) {
    return reinterpret_cast<Function>(FindHelperExport(LoadHelperModule(name), exportName));
}

} // namespace kvx
