// The lookups the navigation and the drawing make in a menu list.
#include <gtest/gtest.h>

#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRMenus.h"

namespace {

// Only the parent, the action id, the position and the name matter to these lookups; the other
// members are fixed.
VRMenuItem Item(int parent, int action, int position, const char* name = "x") {
    return VRMenuItem{parent, action, position, "Tool Pointer", 0, name, ""};
}

}  // namespace

TEST(VRMenuLookups, TheEmptyItemIsMinusOneMinusOneAndBlank) {
    const VRMenuItem empty = EmptyVRMenuItem();
    EXPECT_EQ(empty, (VRMenuItem{-1, -1, 0, "", 0, "", ""}));
    EXPECT_EQ(FindItemByActionID(VRMenu{Item(-1, 5, 0)}, 6), empty);
    EXPECT_EQ(FindItemByActionID(VRMenu{Item(-1, 5, 0), Item(-1, 5, 90, "second")}, 5).Name, "x") << "the first";
}

TEST(VRMenuLookups, NearestItemWithinFifteenDegrees) {
    // The item at 45 belongs to parent 7, so a search among the children of -1 must pass over it.
    const VRMenu menu = {Item(-1, 1, 0), Item(-1, 2, 90), Item(-1, 3, 180), Item(-1, 4, 355), Item(7, 5, 45)};
    struct Case {
        int parent, angle, expected;
    };
    // Angles wrap and the limit is exclusive: 374 is 14, which finds item 1, while 15 finds
    // nothing. At 350 items 4 and 1 are 5 and 10 degrees away and the nearer wins, though it
    // stands later in the list.
    const Case cases[] = {
        {-1, 0, 1},     {-1, 360, 1},  {-1, 374, 1},  {-1, 14, 1},  {-1, 15, -1}, {-1, 76, 2},
        {-1, 75, -1},   {-1, 194, 3},  {-1, 3, 1},    {-1, 350, 4}, {-1, -5, 4},  {-1, 45, -1},
        {7, 45, 5},     {7, 0, -1},    {9, 90, -1},   {-1, 720 + 90, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestItem(menu, c.parent, c.angle).ActionID, c.expected)
            << "parent " << c.parent << " angle " << c.angle;
}

TEST(VRMenuLookups, BetweenTwoItemsTenDegreesApartTheFirstInFileOrderWins) {
    // Both items are 5 degrees from 105, so only their order decides.
    EXPECT_EQ(FindNearestItem(VRMenu{Item(-1, 1, 100), Item(-1, 2, 110)}, -1, 105).ActionID, 1);
    EXPECT_EQ(FindNearestItem(VRMenu{Item(-1, 2, 110), Item(-1, 1, 100)}, -1, 105).ActionID, 2);
}

TEST(VRMenuLookups, PositionsThreeSeventyAndMinusThreeFiftyBothLieAtTen) {
    // 370 - 360 and -350 + 360 both give 10. From there 24 is 14 away, 25 is 15 and refused, and
    // 356 is 14 away across zero.
    for (const int position : {370, -350, 10}) {
        const VRMenu menu = {Item(-1, 1, position)};
        EXPECT_EQ(FindNearestItem(menu, -1, 10).ActionID, 1) << position;
        EXPECT_EQ(FindNearestItem(menu, -1, 24).ActionID, 1) << position;
        EXPECT_EQ(FindNearestItem(menu, -1, 25).ActionID, -1) << position;
        EXPECT_EQ(FindNearestItem(menu, -1, 356).ActionID, 1) << position;
    }
}

TEST(VRMenuLookups, ASubmenuIsAnIdThatIsSomeItemsParent) {
    const VRMenu& menu = BuiltInVRMenu();
    EXPECT_TRUE(IsSubmenu(menu, -1)) << "the top level";
    EXPECT_TRUE(IsSubmenu(menu, 4));
    EXPECT_TRUE(IsSubmenu(menu, 2));
    EXPECT_FALSE(IsSubmenu(menu, 40));
    EXPECT_FALSE(IsSubmenu(menu, 7)) << "Reset runs an action";
    // The Home row has ActionID -1, the same id as the empty item, so the name tells a found row
    // from a miss.
    EXPECT_EQ(FindItemByActionID(menu, -1).Name, "Home") << "the title at the top level";
    EXPECT_EQ(FindItemByActionID(menu, -1).IconID, 350);
}
