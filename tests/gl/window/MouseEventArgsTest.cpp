// The mouse event record's constructors and position.
#include <gtest/gtest.h>

#include "gl/window/MouseEventArgs.h"

// Builds events from three numbers and from an array, and checks that both ways keep the position
// and that an event made from an array has its remaining fields at none, zero or false.
TEST(MouseEventArgs, PositionIsTheThreeCoordinates) {
    const MouseEventArgs e(1.5, -2, 7);
    EXPECT_EQ(e.GetPosition(), (std::array<double, 3>{1.5, -2, 7}));
    EXPECT_EQ(MouseEventArgs(e.GetPosition()).GetPosition(), e.GetPosition());
}

TEST(MouseEventArgs, ConstructedEventsAreOfTypeNoneWithEverythingElseZero) {
    const MouseEventArgs e(std::array<double, 3>{4, 5, 6});
    EXPECT_EQ(e.type, MouseEventType::None);
    EXPECT_EQ(e.previousType, 0);
    EXPECT_EQ(e.dx + e.dy + e.dz + e.wheel, 0);
    EXPECT_FALSE(e.leftButton || e.rightButton || e.middleButton || e.dragStart || e.wasDrag || e.consumed);
}
