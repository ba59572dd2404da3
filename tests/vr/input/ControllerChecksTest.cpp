// The controller checks the 3D controls share: the pointing-controller rule
// and the debounce by key.
#include <gtest/gtest.h>

#include <string>

#include "foundation/time/Clock.h"
#include "vr/input/ControllerChecks.h"
#include "vr/controls/ControlTestSupport.h"

using namespace controltest;

namespace {

using PointingController = SimulatedHands;

// The debounce keeps every key for the process's life: a key of its own
// for each run keeps a repeated test from meeting its earlier stamps.
String FreshKey(const char* name) {
    // One counter serves all names, so the first calls in a process might give "debounce-burst-1"
    // and then "debounce-a-2", and no two calls share a key.
    static int runs = 0;
    return String(std::string(name) + "-" + std::to_string(++runs));
}

}  // namespace

TEST_F(PointingController, FollowsTheTwoHandSwitchesOnly) {
    struct Case {
        int left, right;
        bool leftPoints, rightPoints;
    };
    // A hand points while its own switch is 0; the values 1, 2, 5 and 8 each stop it. The mixed
    // pairs 0/2 and 5/0 would fail if the two switches were swapped.
    for (const Case c : {Case{0, 0, true, true}, Case{0, 2, true, false}, Case{5, 0, false, true}, Case{1, 8, false, false}}) {
        LeftHandTool = c.left;
        RightHandTool = c.right;
        EXPECT_EQ(IsPointingController(kLeftHand), c.leftPoints) << c.left << "/" << c.right;
        EXPECT_EQ(IsPointingController(kRightHand), c.rightPoints) << c.left << "/" << c.right;
        EXPECT_FALSE(IsPointingController(kHeadset));
        EXPECT_FALSE(IsPointingController(kTracker));
        EXPECT_FALSE(IsPointingController(40));
    }
}

TEST(ControllerDebounce, ABurstPassesOncePerIntervalFromItsLastAcceptedEvent) {
    // Time moves only through Advance, so the checks can stand exactly on the edge of the
    // interval.
    ManualClock clock(50000);
    const String key = FreshKey("debounce-burst");
    EXPECT_TRUE(ControllerEventDebounce(key, 333));
    clock.Advance(200);
    EXPECT_FALSE(ControllerEventDebounce(key, 333));
    clock.Advance(133);
    EXPECT_FALSE(ControllerEventDebounce(key, 333)) << "333 ms after is not above the interval";
    // Now 334 ms after the accepted event but only 1 ms after the last refusal, which must not
    // have moved the stamp.
    clock.Advance(1);
    EXPECT_TRUE(ControllerEventDebounce(key, 333)) << "counted from the accepted event, not the refused ones";
    // The event accepted at 334 ms starts a new interval, so 100 ms later is too soon.
    clock.Advance(100);
    EXPECT_FALSE(ControllerEventDebounce(key, 333));
}

TEST(ControllerDebounce, TwoKeysAreIndependent) {
    ManualClock clock(90000);
    const String a = FreshKey("debounce-a");
    const String b = FreshKey("debounce-b");
    EXPECT_TRUE(ControllerEventDebounce(a, 1000));
    EXPECT_TRUE(ControllerEventDebounce(b, 1000));
    clock.Advance(500);
    EXPECT_FALSE(ControllerEventDebounce(a, 1000));
    EXPECT_FALSE(ControllerEventDebounce(b, 1000));
    // 500 + 501 = 1001 ms, one above the interval. Accepting the first key again must leave the
    // second key's stamp alone, or the last check would be refused.
    clock.Advance(501);
    EXPECT_TRUE(ControllerEventDebounce(a, 1000));
    EXPECT_FALSE(ControllerEventDebounce(a, 1000));
    EXPECT_TRUE(ControllerEventDebounce(b, 1000));
}
