#pragma once
// Fonts for GUI tests, loaded once per test program in the shared test
// window's context and kept to the end (a font's GL objects belong to that
// context), and a scoped replacement of the face lookup.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/fonts/FaceLookup.h"
#include "gui/fonts/Font.h"
#include "platform/fonts/Fonts.h"
#include "support/GLTestWindow.h"

namespace fonttest {

// A font loaded in the test window's context, never destroyed.
inline Font* LoadForTests(const char* name, std::int32_t size, std::int32_t tabSpaces, std::int32_t minGapSpaces) {
    testsupport::TestWindow();
    auto* font = new Font();
    EXPECT_TRUE(font->Load(name, size, tabSpaces, minGapSpaces)) << name;
    return font;
}

// Liberation Mono: nearly every printable byte has the same advance, which
// makes widths easy to tell.
inline Font& MonoFont() {
    static Font* const font = LoadForTests("Liberation Mono", 14, 4, 1);
    return *font;
}

inline Font& SansFont() {
    static Font* const font = LoadForTests("Liberation Sans", 32, 8, 2);
    return *font;
}

// Answers only for the face names in `Installed()`, the platform's way;
// restores the platform's lookup when it goes.
class OnlyTheseFaces {
public:
    explicit OnlyTheseFaces(std::set<std::string> names) {
        Installed() = std::move(names);
        UseFaceLookup(&Lookup);
    }
    ~OnlyTheseFaces() { UseFaceLookup(nullptr); }
    OnlyTheseFaces(const OnlyTheseFaces&) = delete;
    OnlyTheseFaces& operator=(const OnlyTheseFaces&) = delete;

private:
    static std::set<std::string>& Installed() {
        static std::set<std::string> names;
        return names;
    }
    static bool Lookup(const String& candidate, String& name, String& file) {
        name.clear();
        file.clear();
        if (!Installed().count(candidate)) return false;
        return platform::FindInstalledFontOrStandIn(candidate, name, file);
    }
};

}  // namespace fonttest
