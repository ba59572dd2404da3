// Installed fonts found by face name.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/fonts/Fonts.h"

namespace {

TEST(FindInstalledFont, FindsAMonospaceFaceAndItsFile) {
    String name = "stale", file = "stale";
    // The install script brings both families; either serves as the
    // system's monospace face.
    const bool found = platform::FindInstalledFont("DejaVu Sans Mono", name, file) ||
                       platform::FindInstalledFont("Liberation Mono", name, file);
    ASSERT_TRUE(found);
    EXPECT_TRUE(name.find("Mono") != String::npos) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(file))) << file;
    EXPECT_TRUE(file.find("Mono") != String::npos) << file;
}

TEST(FindInstalledFont, TakesTheFirstNameInOrderThatHoldsTheText) {
    String name, file;
    ASSERT_TRUE(platform::FindInstalledFont("DejaVu Sans Mono", name, file));
    // The plain face's name is a prefix of its bold and oblique variants'.
    EXPECT_EQ(name, "DejaVu Sans Mono");
    String again, againFile;
    ASSERT_TRUE(platform::FindInstalledFont("Sans Mono", again, againFile));
    EXPECT_LE(again, name);
}

TEST(FindInstalledFont, MatchesCaseSensitivelyAndEmptiesTheOutputsOnNoMatch) {
    String name = "stale", file = "stale";
    EXPECT_FALSE(platform::FindInstalledFont("dejavu sans mono", name, file));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(platform::FindInstalledFont("No Such Face Anywhere", name, file));
}

struct StandInCase {
    const char* name;
    const char* face;
};

void PrintTo(const StandInCase& c, std::ostream* out) { *out << c.name; }

class StandInFace : public ::testing::TestWithParam<StandInCase> {};

TEST_P(StandInFace, AWindowsNameFindsItsFreeFaceWhenItIsNotInstalled) {
    String name, file;
    ASSERT_FALSE(platform::FindInstalledFont(GetParam().name, name, file)) << "installed after all: " << name;
    ASSERT_TRUE(platform::FindInstalledFontOrStandIn(GetParam().name, name, file));
    EXPECT_EQ(name, GetParam().face);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(file))) << file;
}

INSTANTIATE_TEST_SUITE_P(Names, StandInFace,
                         ::testing::Values(StandInCase{"Arial", "Liberation Sans"},
                                           StandInCase{"Helvetica", "Liberation Sans"},
                                           StandInCase{"Arial Bold", "Liberation Sans Bold"},
                                           StandInCase{"Courier New", "Liberation Mono"},
                                           StandInCase{"Courier", "Liberation Mono"},
                                           StandInCase{"Consolas", "Liberation Mono"},
                                           StandInCase{"Verdana", "DejaVu Sans"}),
                         [](const ::testing::TestParamInfo<StandInCase>& info) {
                             std::string text = info.param.name;
                             std::erase(text, ' ');
                             return text;
                         });

TEST(FindInstalledFontOrStandIn, TriesTheLiteralNameFirstAndNeverGuesses) {
    String name, file;
    ASSERT_TRUE(platform::FindInstalledFontOrStandIn("DejaVu Sans Mono", name, file));
    EXPECT_EQ(name, "DejaVu Sans Mono");
    // Only whole stand-in names count: no nearest match for anything else.
    EXPECT_FALSE(platform::FindInstalledFontOrStandIn("Arial Black", name, file));
    EXPECT_FALSE(platform::FindInstalledFontOrStandIn("arial", name, file));
    EXPECT_FALSE(platform::FindInstalledFontOrStandIn("Terminal", name, file));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(file.empty());
}

}  // namespace
