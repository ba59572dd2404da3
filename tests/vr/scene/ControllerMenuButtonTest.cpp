// The menu button through the stand-in's input passes on a manual clock:
// short presses open, climb and close the radial menu; a long press
// toggles the tool's effect every 2000 ms and its release does nothing.
#include "vr/scene/ControllerScene.h"

#include "vr/input/ControllerChecks.h"

using namespace controllertest;

namespace {

// Presses and releases the right controller's menu button and checks what that leaves in MenuOpen,
// CurrentMenu and the tool settings. Buttons sets what is held, and the Pass after it lets the
// controller act on it, so the two go in pairs. Tests that compare a setting write its starting
// value first, because the result is judged against it.
class MenuButton : public ControllerScene {};

TEST_F(MenuButton, APressOfHalfASecondOpensTheMenuAtTheTop) {
    // Starting from a level other than -1 makes the reset to the top level visible.
    right->CurrentMenu = 7;
    Buttons(kRight, kMenu, 0);
    Pass();
    HoldFor(500);
    EXPECT_FALSE(right->MenuOpen) << "nothing while held";
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_TRUE(right->MenuOpen);
    EXPECT_EQ(right->CurrentMenu, -1);
    EXPECT_FALSE(left->MenuOpen);
}

TEST_F(MenuButton, HoldingTogglesTheToolEffectEveryTwoSecondsAndTheReleaseDoesNothing) {
    struct Case {
        double heldMs;
        bool confocalAfter;
    };
    for (const Case& c : {Case{2500, true}, Case{4500, false}}) {
        // Must match the false that `last` starts with, or the first pass would count a toggle
        // that never happened.
        CurrentSettings.Update([](CurrentDrawSettings& s) { s.UseConfocal = false; });
        right->Tool = ToolConfocal;
        Buttons(kRight, kMenu, 0);
        Pass();
        int toggles = 0;
        bool last = false;
        for (double t = 0; t < c.heldMs; t += 100) {
            clock.Advance(100);
            Pass();
            const bool now = Setting(&CurrentDrawSettings::UseConfocal);
            if (now != last) ++toggles;
            last = now;
        }
        Buttons(kRight, 0, 0);
        Pass();
        // The division drops the unfinished period: 2500 / 2000 gives 1 toggle and leaves the
        // effect on, 4500 / 2000 gives 2 and leaves it off again.
        EXPECT_EQ(toggles, int(c.heldMs / 2000)) << c.heldMs << " ms";
        EXPECT_EQ(Setting(&CurrentDrawSettings::UseConfocal), c.confocalAfter) << c.heldMs << " ms";
        EXPECT_FALSE(right->MenuOpen) << "the release is no short press";
        EXPECT_EQ(right->MenuDownTime, 0);
        clock.Advance(1000);
    }
}

TEST_F(MenuButton, TwoShortPressesWithinTheDebounceActOnce) {
    Buttons(kRight, kMenu, 0);
    Pass();
    clock.Advance(50);
    Buttons(kRight, 0, 0);
    Pass();
    ASSERT_TRUE(right->MenuOpen);
    clock.Advance(100);
    Buttons(kRight, kMenu, 0);
    Pass();
    clock.Advance(50);
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_TRUE(right->MenuOpen) << "200 ms after the first press";
    // Counted from the first press, the second came at 150 ms and ended at 200 ms; this one comes
    // at 600 ms. It is let go without moving the clock, so even a hold of 0 ms counts as a short
    // press.
    clock.Advance(400);
    Buttons(kRight, kMenu, 0);
    Pass();
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_FALSE(right->MenuOpen) << "well after the first";
}

TEST_F(MenuButton, AShortPressInASubmenuGoesUpAndAtTheTopCloses) {
    const VRMenu& menu = *GetMenuItems(kRight);
    const VRMenuItem* top = nullptr;
    for (const VRMenuItem& item : menu)
        if (item.ParentID == -1) top = &item;
    ASSERT_NE(top, nullptr);
    right->MenuOpen = true;
    right->CurrentMenu = top->ActionID;
    auto shortPress = [&] {
        // Keeps each press clear of the debounce after the one before, so both calls count.
        clock.Advance(400);
        Buttons(kRight, kMenu, 0);
        Pass();
        clock.Advance(100);
        Buttons(kRight, 0, 0);
        Pass();
    };
    shortPress();
    EXPECT_TRUE(right->MenuOpen);
    EXPECT_EQ(right->CurrentMenu, -1);
    shortPress();
    EXPECT_FALSE(right->MenuOpen);
}

TEST_F(MenuButton, ALongPressWithTheMenuOpenTogglesNothingAndItsReleaseIsNoShortPress) {
    right->Tool = ToolScanOpacity;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Opacity3DScan = 0.3f; });
    right->MenuOpen = true;
    Buttons(kRight, kMenu, 0);
    Pass();
    HoldFor(2500);
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Opacity3DScan), 0.3f);
    EXPECT_TRUE(right->MenuOpen);
}

TEST_F(MenuButton, APressAtClockZeroIsHeldLikeAnyOther) {
    // MenuDownTime is 0 after a release, so a press stamped with time 0 must still be told apart
    // from no press at all.
    clock.Set(0);
    Pass();
    right->Tool = ToolGazeToggle;
    Buttons(kRight, kMenu, 0);
    Pass();
    HoldFor(2100);
    EXPECT_TRUE(GazeTracking) << "the long press of a press made at 0";
    EXPECT_EQ(right->GetMessage(), "Unicorn Horn Enabled");
}

TEST_F(MenuButton, WhileBothTriggersAreTouchedNoToolRuns) {
    right->Tool = ToolConfocal;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Confocal = 10.0f; });
    Buttons(kLeft, 0, kTrigger);
    // The pad stays pressed at its upper edge throughout, so once the left trigger is let go the
    // same press starts to raise Confocal.
    Buttons(kRight, kPad, kPad | kTrigger, 0, 1);
    Pass();
    EXPECT_TRUE(document->IsTwoHandGesture());
    HoldFor(1000);
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Confocal), 10.0f);
    Buttons(kLeft, 0, 0);
    HoldFor(100, 100);
    EXPECT_GT(Setting(&CurrentDrawSettings::Confocal), 10.0f) << "one trigger only";
}

}  // namespace
