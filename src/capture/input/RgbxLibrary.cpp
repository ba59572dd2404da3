#include "capture/input/RgbxLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace rgbx {

namespace {

constexpr const char* kNames[EntryCount] = {
#define VELKORA_RGBX_ENTRY_NAME(name) #name,
    VELKORA_RGBX_ENTRIES(VELKORA_RGBX_ENTRY_NAME)
#undef VELKORA_RGBX_ENTRY_NAME
};

std::mutex resolverLock;
Resolver resolver;

// The tables of the modules loaded whole, by module handle: opening the
// same file again gives the same handle and so the same table.
std::mutex tablesLock;
std::map<void*, std::unique_ptr<EntryTable>> tables;

}  // namespace

const char* EntryName(Entry entry) { return kNames[static_cast<int>(entry)]; }

void SetResolver(Resolver newResolver) {
    std::lock_guard hold(resolverLock);
    resolver = std::move(newResolver);
}

String LibraryPath() {
    if (const char* named = std::getenv("VELKORA_CAPTURE_LIBRARY"); named && *named) return String(named);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return String((folder / "librgbx.so").string());
}

std::uint32_t LoadLibrary(const String& path, const EntryTable*& table) {
    Resolver resolve;
    {
        std::lock_guard hold(resolverLock);
        resolve = resolver;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return LoadErrorCannotOpen;
    auto found = std::make_unique<EntryTable>();
    for (int i = 0; i < EntryCount; ++i) {
        void* entry = resolve ? resolve(module, kNames[i]) : dlsym(module, kNames[i]);
        if (!entry) {
            dlclose(module);
            return LoadErrorMissingEntry;
        }
        found->entries[i] = entry;
    }
    // Kept for the process: the module is not closed either.
    std::lock_guard hold(tablesLock);
    if (const auto known = tables.find(module); known != tables.end()) {
        table = known->second.get();
        return 0;
    }
    table = found.get();
    tables.emplace(module, std::move(found));
    return 0;
}

}  // namespace rgbx
