// The headset scripts of the end-to-end tests stretch in sanitizer builds:
// moments grow, a hand's quick presses stay quick.
#include <gtest/gtest.h>

#include "app/shell/EyeDumps.h"

namespace {

// Passes one script through StretchedScript with factors 10 and 1 and compares the whole text, so
// device lines, poses and line order must survive too.
TEST(StretchedScript, MomentsGrowAndQuickPressesStayQuick) {
    // Holds both kinds of press: pad and menu are released after 300, grip after 2000.
    const std::string script =
        "device 2 controller right\n"
        "pose 1000 2 0.2 -0.3 -0.4 0 0 0\n"
        "touch 2000 2 pad\n"
        "press 3000 2 pad\n"
        "release 3300 2 pad\n"
        "press 5000 2 menu\n"
        "release 5300 2 menu\n"
        "untouch 6000 2 pad\n"
        "press 7000 2 grip\n"
        "release 9000 2 grip\n"
        "dump 9500\n";
    // The pad's release moves to 30000 + 300 = 30300, not 33000, while grip's long hold scales in
    // full, 9000 to 90000.
    EXPECT_EQ(eyedumps::StretchedScript(script, 10),
              "device 2 controller right\n"
              "pose 10000 2 0.2 -0.3 -0.4 0 0 0\n"
              "touch 20000 2 pad\n"
              "press 30000 2 pad\n"
              "release 30300 2 pad\n"
              "press 50000 2 menu\n"
              "release 50300 2 menu\n"
              "untouch 60000 2 pad\n"
              "press 70000 2 grip\n"
              "release 90000 2 grip\n"
              "dump 95000\n");
    // Factor 1 must give the script back character for character.
    EXPECT_EQ(eyedumps::StretchedScript(script, 1), script);
}

}  // namespace
