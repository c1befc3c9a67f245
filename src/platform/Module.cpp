#include "platform/Module.h"

#include <algorithm>
#include <dlfcn.h>
#include <system_error>
#include <utility>

namespace kvx {

std::unique_ptr<Module> Module::Load(const std::filesystem::path& file) {
    // dlopen("") hands back the program itself, and a bare name would be looked
    // up along the library path instead of in the folder the caller means.
    if (file.empty())
        return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return nullptr;
    const std::filesystem::path where = file.has_parent_path() ? file : "." / file;
    void* handle = ::dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ::dlerror(); // clears the failure so that it cannot surface elsewhere
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(file, handle));
}

Module::Module(std::filesystem::path file, void* handle) : file_(std::move(file)), handle_(handle) {
    resources_ = static_cast<const KvxResourceDirectory*>(FindExport(kResourceDirectorySymbol));
    if (resources_ != nullptr && resources_->texts != nullptr) {
        const std::span texts(resources_->texts, resources_->textCount);
        textsSorted_ = std::is_sorted(texts.begin(), texts.end(),
                                      [](const auto& a, const auto& b) { return a.id < b.id; });
    }
}

Module::~Module() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

void* Module::FindExport(const char* name) const {
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    void* address = ::dlsym(handle_, name);
    if (address == nullptr)
        ::dlerror();
    return address;
}

std::optional<std::u16string> Module::LoadText(uint16_t id) const {
    if (resources_ == nullptr || resources_->texts == nullptr)
        return std::nullopt;
    const std::span texts(resources_->texts, resources_->textCount);
    const KvxTextResource* found = nullptr;
    if (textsSorted_) {
        const auto it =
            std::lower_bound(texts.begin(), texts.end(), id,
                             [](const auto& entry, uint16_t key) { return entry.id < key; });
        if (it != texts.end() && it->id == id)
            found = &*it;
    } else {
        const auto it = std::find_if(texts.begin(), texts.end(),
                                     [id](const auto& entry) { return entry.id == id; });
        if (it != texts.end())
            found = &*it;
    }
    if (found == nullptr || found->text == nullptr)
        return std::nullopt;
    return std::u16string(found->text);
}

const KvxMenuResource* Module::LoadMenu(uint16_t id) const {
    if (resources_ == nullptr || resources_->menus == nullptr)
        return nullptr;
    const std::span menus(resources_->menus, resources_->menuCount);
    const auto it =
        std::find_if(menus.begin(), menus.end(), [id](const auto& menu) { return menu.id == id; });
    return it != menus.end() ? &*it : nullptr;
}

std::span<const unsigned char> Module::LoadBitmap(uint16_t id) const {
    if (resources_ == nullptr || resources_->bitmaps == nullptr)
        return {};
    const std::span bitmaps(resources_->bitmaps, resources_->bitmapCount);
    const auto it = std::find_if(bitmaps.begin(), bitmaps.end(),
                                 [id](const auto& bitmap) { return bitmap.id == id; });
    if (it == bitmaps.end() || it->data == nullptr)
        return {};
    return {it->data, it->size};
}

} // namespace kvx
