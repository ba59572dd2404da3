// Number text must stay in the C locale when a library (the native dialogs,
// for one) switches the process to the user's locale, where "0.5" would be
// written "0,5".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/text/String.h"

namespace {

// Compiles a German locale into the test's folder when the system has none
// (the locale sources come with Debian's "locales" package).
bool SetGermanLocale() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    const std::filesystem::path folder = std::filesystem::absolute("locales");
    if (!std::filesystem::exists(folder / "de_DE.UTF-8")) {
        std::filesystem::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SetGermanLocale()) GTEST_SKIP() << "no de_DE locale and localedef could not make one";
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        ASSERT_STREQ(text, "0,5") << "the locale must really change printf";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(GermanLocale, NumbersAreStillWrittenWithADecimalPoint) {
    EXPECT_EQ(String(0.5), "0.500000");
    EXPECT_EQ(String(0.1f), "0.100000");
    EXPECT_EQ(String::Format("%f|%.2f|%g", 2.25, 1.5, 1e-5), "2.250000|1.50|1e-05");
    EXPECT_EQ(String(1234567), "1234567") << "no thousands grouping";
}

TEST_F(GermanLocale, NumbersAreStillReadWithADecimalPoint) {
    EXPECT_TRUE(String("1.5").IsNumber());
    EXPECT_FALSE(String(",5").IsNumber()) << "a decimal comma is no number";
    EXPECT_EQ(String("1.5").ToDouble(), 1.5);
    EXPECT_EQ(String("2.5").ToFloat(), 2.5f);
    EXPECT_EQ(String("1,5").ToDouble(), 1.0);
}

TEST_F(GermanLocale, ThePreviousLocaleIsKeptAfterwards) {
    (void)String(0.5);
    (void)String("1.5").IsNumber();
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0,5");
}

}  // namespace
