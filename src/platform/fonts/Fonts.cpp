#include "platform/fonts/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "foundation/logging/Log.h"
#include "platform/system/LibraryStartupAllocations.h"

namespace platform {
namespace {

struct InstalledFace {
    String name;
    String file;
};

String PatternText(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return String();
    return String(reinterpret_cast<const char*>(value));
}

// The display name a user sees for a face: its full name, or the family
// followed by the style where a font carries no full name.
String DisplayName(FcPattern* pattern) {
    String full = PatternText(pattern, FC_FULLNAME);
    if (!full.empty())
        return full;
    String family = PatternText(pattern, FC_FAMILY);
    String style = PatternText(pattern, FC_STYLE);
    if (style.empty() || style == "Regular")
        return family;
    return String(family + " " + style);
}

// Every scalable face fontconfig knows, sorted so that the first match of a
// search does not depend on the order of the font cache.
bool ListInstalledFaces(std::vector<InstalledFace>& faces) {
    // The configuration fontconfig parses at its first use is kept by the
    // library for the process.
    static const bool started = [] {
        const LibraryStartupAllocations kept;
        return FcInit() == FcTrue;
    }();
    static_cast<void>(started);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, nullptr);
    FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            String file = PatternText(set->fonts[i], FC_FILE);
            String name = DisplayName(set->fonts[i]);
            if (!file.empty() && !name.empty())
                faces.push_back({std::move(name), std::move(file)});
        }
        FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
        return a.name != b.name ? a.name < b.name : a.file < b.file;
    });
    return set != nullptr;
}

struct StandIn {
    const char* name;
    const char* face;
};

constexpr std::array<StandIn, 7> kStandIns = {{
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Bold", "Liberation Sans Bold"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Consolas", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},
}};

}  // namespace

bool FindInstalledFont(const String& text, String& name, String& file) {
    name.clear();
    file.clear();
    std::vector<InstalledFace> faces;
    if (!ListInstalledFaces(faces)) {
        Log("ERROR: RegOpenKeyEx failed\n", true);
        return false;
    }
    for (const InstalledFace& face : faces) {
        if (face.name.find(text) != std::string::npos) {
            name = face.name;
            file = face.file;
            return true;
        }
    }
    return false;
}

bool FindInstalledFontOrStandIn(const String& text, String& name, String& file) {
    if (FindInstalledFont(text, name, file))
        return true;
    for (const StandIn& standIn : kStandIns) {
        if (text == standIn.name)
            return FindInstalledFont(standIn.face, name, file);
    }
    return false;
}

}  // namespace platform
