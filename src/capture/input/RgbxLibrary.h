#pragma once
// Loads the capture card maker's library at run time and looks up its
// entries by name. A library that loads with every entry stays loaded for
// the rest of the process; one that lacks an entry is unloaded again.
//
// The library is the file named by VELKORA_CAPTURE_LIBRARY, else
// "librgbx.so" in the program's folder (the working directory). Nothing
// puts one there: without it the program runs with no card.
#include <cstdint>
#include <functional>

#include "capture/input/RgbxApi.h"
#include "foundation/text/String.h"

namespace rgbx {

// Load failures: the module cannot be opened; an entry is missing.
constexpr std::uint32_t LoadErrorCannotOpen = 0x50001;
constexpr std::uint32_t LoadErrorMissingEntry = 0x50003;

// The entries of one loaded module, in lookup order. Never destroyed: the
// module stays loaded and the card's thread may call in at any time.
struct EntryTable {
    void* entries[EntryCount] = {};

    template <typename Fn>
    Fn Get(Entry entry) const {
        return reinterpret_cast<Fn>(entries[static_cast<int>(entry)]);
    }
};

// What looks an entry up in an opened module; tests hide names with one of
// their own. Answers null for a name the module lacks.
using Resolver = std::function<void*(void* module, const char* name)>;
// An empty resolver restores dlsym.
void SetResolver(Resolver resolver);

// VELKORA_CAPTURE_LIBRARY, else the working directory's "librgbx.so" as an
// absolute path.
String LibraryPath();

// Opens the module (RTLD_NOW | RTLD_LOCAL) and resolves every entry in
// lookup order. 0 and the table on success; otherwise a load error, the
// module closed again.
std::uint32_t LoadLibrary(const String& path, const EntryTable*& table);

}  // namespace rgbx
