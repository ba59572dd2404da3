// The open radial menu as the right controller draws it, read back from an
// orthographic picture of 1 mm per pixel looking down the controller's -Z
// axis: the disc (tilted by 45 degrees, so 100 px wide and about 71 px
// high) centred on the controller, items on its ring (position 0 on the
// left, 180 on the right, 90 on top), the hovered item larger and bluish,
// icons, and the help text after a quarter second.
#include <cmath>
#include <functional>

#include "vr/scene/ControllerScene.h"

#include "gl/textures/TextureManager.h"
#include "vr/panels/PanelTarget.h"

using namespace controllertest;
using paneltest::PanelTarget;
using paneltest::Pixel;

namespace {

// Draws the right controller's menu into an off-screen target and judges the picture by counting
// pixels of a given colour inside boxes. The colour tests sort pixels into the menu's shades,
// Count and RunAlongRow measure how many there are and how wide they lie, and each test sets the
// item list and the hover fields by hand before Draw. No input pass runs after that set-up, so the
// values put in by hand are the ones drawn. Rows count upwards, with the picture's centre at (200,
// 200).
bool IsBluish(const Pixel& p) { return p.b > p.r + 50 && std::abs(p.r - p.g) < 10 && p.b > 120; }
bool IsMidGrey(const Pixel& p) {
    return p.r > 85 && p.r < 135 && std::abs(p.r - p.g) < 6 && std::abs(p.r - p.b) < 6;
}
// Unlike the other greys this one also asks for full alpha, so see-through pixels of the same
// shade are not taken for the disc.
bool IsDarkGrey(const Pixel& p) {
    return p.r > 40 && p.r < 70 && std::abs(p.r - p.g) < 6 && std::abs(p.r - p.b) < 6 && p.a == 255;
}
bool IsLightGrey(const Pixel& p) {
    return p.r > 170 && p.r < 210 && std::abs(p.r - p.g) < 6 && std::abs(p.r - p.b) < 6;
}
// Overlaps with IsLightGrey between 201 and 209: a pixel of 205, 205, 205 passes both, so the two
// counts must not be added up.
bool IsWhite(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

class MenuDrawing : public ControllerScene {
protected:
    void SetUp() override {
        ControllerScene::SetUp();
        // Leaves the menu alone in the picture, so no controller model adds pixels to the counts.
        ShowControllerAvatars = false;
        vr::sim::Control().SetPose(kRight, PoseAt(0.0f, 0.0f, 0.0f));
        // Lets the controller take up the pose before the menu fields are set; a pass after them
        // could change the hover.
        Pass();
        right->MenuOpen = true;
        right->CurrentMenu = -1;
        right->HoveredAction = -100;
    }
    void TearDown() override {
        // The lists are shared by the whole process, so a test's own list would otherwise reach
        // the next test.
        ResetVRMenuLists();
        ControllerScene::TearDown();
    }
    void Draw(PanelTarget& target, const std::string& picture) {
        right->Draw(glm::mat4(1.0f));
        target.ReadBack(picture);
    }
    // The box leaves out x1 and y1: 150, 160 to 250, 185 covers 100 by 25, or 2500 pixels.
    static int Count(const PanelTarget& target, const std::function<bool(const Pixel&)>& test, int x0, int y0,
                     int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(target.At(x, y)) ? 1 : 0;
        return n;
    }
    // The longest run of matching pixels along the row between x0 and x1.
    static int RunAlongRow(const PanelTarget& target, const std::function<bool(const Pixel&)>& test, int row, int x0,
                           int x1) {
        int best = 0, run = 0;
        for (int x = x0; x < x1; ++x) {
            // A pixel that fails ends the run, so two separate patches are never added together
            // and the result is the width of one unbroken piece.
            run = test(target.At(x, row)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }
};

// Makes a top-level item, as the parent is -1; the action name plays no part in these pictures.
VRMenuItem Item(int action, int position, int icon = 0, const char* description = "") {
    return VRMenuItem{-1, action, position, "Tool Draw", icon, "Item", description};
}

}  // namespace

TEST_F(MenuDrawing, TheDiscIsDarkGreyWithALightEdgeAndTheHoveredItemIsLargerAndBluish) {
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0), Item(2, 180)});
    right->HoveredAction = 1;
    PanelTarget target;
    Draw(target, "menu-disc-hovered-left");
    EXPECT_GT(Count(target, IsDarkGrey, 150, 160, 250, 185), 1500) << "the background below the centre";
    EXPECT_GT(Count(target, IsLightGrey, 0, 0, 400, 400), 150) << "the edge";
    EXPECT_GT(Count(target, IsBluish, 70, 180, 130, 220), 600) << "the hovered item on the left";
    EXPECT_EQ(Count(target, IsBluish, 270, 180, 330, 220), 0);
    EXPECT_GT(Count(target, IsMidGrey, 270, 180, 330, 220), 600) << "the plain item on the right";
    const int hoveredWidth = RunAlongRow(target, IsBluish, 200, 60, 140);
    const int plainWidth = RunAlongRow(target, IsMidGrey, 200, 260, 340);
    EXPECT_NEAR(hoveredWidth, 50, 4);
    EXPECT_NEAR(plainWidth, 40, 4);
    // Equal counts for the whole picture and the left box mean that no bluish pixel lies anywhere
    // else.
    EXPECT_EQ(Count(target, IsBluish, 0, 0, 400, 400), Count(target, IsBluish, 70, 180, 130, 220));
}

TEST_F(MenuDrawing, OnlyTheCurrentLevelsNamedItemsAreDrawn) {
    VRMenuItem unnamed = Item(3, 90);
    unnamed.Name.clear();
    VRMenuItem nested = Item(4, 180);
    // The level shown is -1, so an item whose parent is 9 belongs to another one.
    nested.ParentID = 9;
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0), unnamed, nested});
    PanelTarget target;
    Draw(target, "menu-disc-levels");
    EXPECT_GT(Count(target, IsMidGrey, 70, 180, 130, 220), 600);
    EXPECT_LT(Count(target, IsMidGrey, 180, 255, 220, 290), 20) << "no disc for the item without a name";
    EXPECT_LT(Count(target, IsMidGrey, 270, 180, 330, 220), 20) << "no disc for the other level's item";
}

TEST_F(MenuDrawing, TheTouchMarkerFollowsTheThumb) {
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0)});
    right->TouchPointX = 0.0f;
    // With the tilt, one unit upwards is about 71 pixels, so 0.7 puts the marker near row 200 + 50
    // = 250. The mirrored box around row 150 must stay empty, which would catch a flipped sign.
    right->TouchPointY = 0.7f;
    PanelTarget target;
    Draw(target, "menu-touch-marker");
    auto marker = [](const Pixel& p) { return p.b > 180 && p.r > 100 && p.r < 175 && std::abs(p.r - p.g) < 8; };
    EXPECT_GT(Count(target, marker, 190, 240, 210, 260), 15);
    EXPECT_EQ(Count(target, marker, 190, 140, 210, 160), 0);
}

TEST_F(MenuDrawing, IconsShowOnTheirItems) {
    // Without the texture both pictures would be alike and the comparison below would fail for the
    // wrong reason.
    ASSERT_NE(TextureManager::Instance().LoadResource(364), TextureResult::NotFound);
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0, 0), Item(2, 180, 0)});
    PanelTarget plain;
    Draw(plain, "menu-without-icons");
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0, 0), Item(2, 180, 364)});
    PanelTarget iconic;
    Draw(iconic, "menu-with-an-icon");
    auto differing = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Pixel a = plain.At(x, y), b = iconic.At(x, y);
                // Adds the differences of the three channels: 10 in each makes 30 and is ignored,
                // 11 in each makes 33 and counts.
                n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(differing(280, 185, 320, 215), 100) << "the icon on the right item";
    EXPECT_EQ(differing(80, 185, 120, 215), 0) << "the left item has none";
}

TEST_F(MenuDrawing, TheHelpTextShowsAfterAQuarterSecondOfHovering) {
    SetVRMenuList(VRMenuRole::Right, {Item(1, 0, 0, "Help text\nand a second line")});
    right->HoveredAction = 1;
    // Set by hand, as no input pass runs here to note when the hover began. The two pictures are
    // then taken 249 and 251 ms later, on either side of the limit.
    right->HoverTime = std::int32_t(MonotonicMilliseconds());
    clock.Advance(249);
    PanelTarget early;
    Draw(early, "menu-help-249ms");
    clock.Advance(2);
    PanelTarget late;
    Draw(late, "menu-help-251ms");
    // The help text stands above and to the left of the disc.
    EXPECT_EQ(Count(early, IsWhite, 0, 300, 400, 400), 0);
    EXPECT_GT(Count(late, IsWhite, 0, 300, 400, 400), 50);
    EXPECT_GT(Count(early, IsWhite, 60, 200, 140, 260), 10) << "the hovered item's name shows at once";
}
