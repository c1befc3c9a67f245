#pragma once

#include "platform/ModuleResources.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kvx {

// A loaded shared object (dlopen) and the resource directory it exports.
// Released when the object is destroyed.
class Module {
public:
    // Nothing when the file does not load as a shared object.
    static std::unique_ptr<Module> Load(const std::filesystem::path& file);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // Address of an exported symbol, or null.
    void* FindExport(const char* name) const;

    // Resources by id; a module without a resource directory has none.
    std::optional<std::u16string> LoadText(uint16_t id) const;
    const KvxMenuResource* LoadMenu(uint16_t id) const;
    std::span<const unsigned char> LoadBitmap(uint16_t id) const;

private:
    Module(std::filesystem::path file, void* handle);
    std::filesystem::path file_;
    void* handle_ = nullptr;
    const KvxResourceDirectory* resources_ = nullptr;
    bool textsSorted_ = true; // a module built by hand may list them in any order
};

} // namespace kvx
