// The leak suppressions of the AddressSanitizer build (LeakSuppressions.txt)
// name fontconfig's own start-up, not the library: a font set of ours that
// is never destroyed is still reported. Each case runs in a child process,
// which asks LeakSanitizer for its report and exits with what it found.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "foundation/text/String.h"
#include "platform/fonts/Fonts.h"
#include "platform/support/CrashingProcess.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct FontSetUse {
    std::string name;
    bool destroyed;
    bool reported;
};

void PrintTo(const FontSetUse& use, std::ostream* out) { *out << use.name; }

// Lists the installed families and keeps no pointer to the list.
[[gnu::noinline]] void ListFamilies(bool destroy) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (destroy && fonts) FcFontSetDestroy(fonts);
}

class FontSetLeak : public testing::TestWithParam<FontSetUse> {};

TEST_P(FontSetLeak, IsReportedWhenOursIsNeverDestroyed) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the AddressSanitizer build checks for leaks";
#else
    const crashtest::Ending ending = crashtest::RunCrashingProcess([] {
        // The program's first use starts fontconfig, which keeps its
        // configuration.
        String family;
        String file;
        static_cast<void>(platform::FindInstalledFont("Monospace", family, file));
        ListFamilies(GetParam().destroyed);
        _exit(__lsan_do_recoverable_leak_check() != 0 ? 1 : 0);
    });
    ASSERT_TRUE(ending.inTime);
    ASSERT_TRUE(ending.exited);
    EXPECT_EQ(ending.exitCode, GetParam().reported ? 1 : 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Uses, FontSetLeak,
                         testing::Values(FontSetUse{"Destroyed", true, false}, FontSetUse{"NeverDestroyed", false, true}),
                         [](const testing::TestParamInfo<FontSetUse>& info) { return info.param.name; });

}  // namespace
