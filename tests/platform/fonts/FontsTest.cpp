// Installed fonts found by face name.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
