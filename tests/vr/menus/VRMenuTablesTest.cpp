// The built-in VR menu and the action registry as the controllers find them
// before any menu file is read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRActionRegistry.h"
#include "vr/menus/VRMenus.h"

namespace {

// ParentID, ActionID, Position, ActionName, IconID, Name: every row in order.
struct Row {
    // The help text is left out of the rows; a few samples of it are checked in a test of their
    // own.
    int parent, action, position;
    const char* actionName;
    int icon;
    const char* name;
};
// An item's parent is the ActionID of another row, so the rows form a tree: "Only Dome" (260) lies
// under Background (26), which lies under Workspace (5) at the top level (-1). Home has parent -2,
// which is no row's id, so it is not listed among the top-level items. Position is the item's
// angle in degrees on its own level.
const Row kRows[] = {
    {-2, -1, 0, "None", 350, "Home"},
    {-1, 4, 0, "None", 361, "Visualization"},
    {4, 40, 0, "Adjust Confocal", 372, "Confocal"},
    {4, 41, 45, "Adjust Near Plane", 373, "Near Plane"},
    {4, 42, 90, "Toggle Gaze", 374, "Gaze Tool"},
    {4, 43, 135, "Toggle Clip Plane Lock", 367, "Clip Plane Lock"},
    {4, 44, 180, "Adjust Scan Opacity", 185, "Opacity"},
    {-1, 2, 45, "None", 371, "Interaction"},
    {2, 51, 0, "Tool Pointer", 364, "Pointer"},
    {2, 52, 45, "Tool Clip Sphere", 363, "Clip Sphere"},
    {2, 53, 90, "Tool Clip Plane", 362, "Clip Plane"},
    {2, 54, 135, "Tool QUV Sphere", 370, "QUV Sphere"},
    {2, 55, 180, "Tool Draw", 365, "Draw Tool"},
    {2, 57, 270, "Tool Draw Clear", 366, "Clear"},
    {-1, 1, 135, "None", 356, "Workflow Tools"},
    {1, 12, 45, "Presenter Previous", 354, "Previous"},
    {1, 13, 90, "Presenter Create", 353, "Create"},
    {1, 14, 135, "Presenter Next", 355, "Next"},
    {1, 16, 225, "Recorder Stop", 359, "Stop"},
    {1, 17, 270, "Recorder Pause", 358, "Pause"},
    {1, 18, 315, "Recorder Start", 357, "Start"},
    {-1, 5, 180, "None", 352, "Workspace"},
    {5, 20, 0, "Window Toggle Text", 368, "Text Box"},
    {5, 22, 90, "Window Toggle View 2D", 369, "2D Image"},
    {5, 24, 180, "Window Toggle Hierarchy", 360, "Hierarchy"},
    {5, 26, 270, "None", 0, "Background"},
    {26, 260, 0, "Background Show Only Dome", 0, "Only Dome"},
    {26, 262, 90, "Background Show Everything", 0, "Show All"},
    {26, 264, 180, "Background Show Only Floor", 0, "Only Floor"},
    {26, 266, 270, "Background Show Nothing", 0, "Hide All"},
    {-1, 7, 270, "Reset View", 351, "Reset"},
};

// Returns the first match as a pointer into the menu passed in, which must outlive it, or null
// when no item has the id.
const VRMenuItem* FindItem(const VRMenu& menu, int actionID) {
    for (const VRMenuItem& item : menu)
        if (item.ActionID == actionID) return &item;
    return nullptr;
}

// Collects what the registry passes on to the VR handler. The handler is one for the whole process
// and the lambda holds this fixture, so TearDown must remove it before the fixture is destroyed;
// an action run later would otherwise write into a dead vector.
class RecordedActions : public ::testing::Test {
protected:
    void SetUp() override {
        SetVRActionHandler([this](VRAction action, int controller) { calls.emplace_back(action, controller); });
    }
    void TearDown() override { SetVRActionHandler(nullptr); }
    std::vector<std::pair<VRAction, int>> calls;
};

}  // namespace

TEST(BuiltInVRMenu, HoldsTheThirtyOneItemsInOrder) {
    const VRMenu& menu = BuiltInVRMenu();
    // The loop indexes both lists by the same number, so a difference in length has to end the
    // test here.
    ASSERT_EQ(menu.size(), std::size(kRows));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(kRows[i].name);
        EXPECT_EQ(menu[i].ParentID, kRows[i].parent);
        EXPECT_EQ(menu[i].ActionID, kRows[i].action);
        EXPECT_EQ(menu[i].Position, kRows[i].position);
        EXPECT_EQ(menu[i].ActionName, kRows[i].actionName);
        EXPECT_EQ(menu[i].IconID, kRows[i].icon);
        EXPECT_EQ(menu[i].Name, kRows[i].name);
    }
}

TEST(BuiltInVRMenu, HelpTextsStandAsWrittenWithTheirLineBreaks) {
    const VRMenu& menu = BuiltInVRMenu();
    // The texts are compared character for character, so a change of spelling, of a space or of a
    // line break in the menu must be made here as well. The first entry is the Home row, whose
    // text is empty.
    const std::pair<int, const char*> texts[] = {
        {-1, ""},
        {44,
         "Tool for maniulating the opacity of the image set.\n\nPress and move thumb on the circle to "
         "increase/decrease the image opacity."},
        {54,
         "Select a Spherical Region to show a list of all of the structures in that region.\n\nLightly place "
         "thumb on the center of the circle to activate and \nchoose the region of interest.\nPress thumb to "
         "change sphere distance and size."},
        {260, "Only show the dome above the user"},
        {7, "Recenters the environment around the user."},
    };
    for (const auto& [action, text] : texts) {
        const VRMenuItem* item = FindItem(menu, action);
        // Stops before the null pointer would be read on the next line.
        ASSERT_NE(item, nullptr) << action;
        EXPECT_EQ(item->Description, text) << action;
    }
}

TEST(BuiltInVRMenu, BothHandsStartWithTheDefaultMenu) {
    // Holds only while no menu file has been loaded in this process, or after the lists were
    // reset. The contents are compared, so the hands may or may not share one list.
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), BuiltInVRMenu());
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Left), BuiltInVRMenu());
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Right), BuiltInVRMenu());
}

TEST(VRActionRegistry, HoldsTheThirtyNamesAndEveryMenuActionIsAmongThem) {
    const auto& registry = VRActionRegistry();
    // The sum is 24 actions for the VR handler, "Reset View", and five names that do nothing: the
    // empty one, "None" and three "Background Toggle" names.
    EXPECT_EQ(registry.size(), 30u);
    // 1.0 is what the standard unordered containers start with, so this fails if the registry is
    // given another limit.
    EXPECT_EQ(registry.max_load_factor(), 1.0f);
    // The rows that only open a submenu are included: their "None" has to be a registered name
    // too.
    for (const VRMenuItem& item : BuiltInVRMenu())
        EXPECT_EQ(registry.count(item.ActionName), 1u) << item.ActionName;
}

TEST_F(RecordedActions, EachActionReachesTheVRHandlerForItsController) {
    // Each name is paired with the value the handler must receive, so two entries swapped in the
    // registry would show up here.
    const std::pair<const char*, VRAction> cases[] = {
        {"Adjust Confocal", VRAction::AdjustConfocal},
        {"Adjust Near Plane", VRAction::AdjustNearPlane},
        {"Adjust Scan Opacity", VRAction::AdjustScanOpacity},
        {"Background Show Everything", VRAction::BackgroundShowEverything},
        {"Background Show Nothing", VRAction::BackgroundShowNothing},
        {"Background Show Only Dome", VRAction::BackgroundShowOnlyDome},
        {"Background Show Only Floor", VRAction::BackgroundShowOnlyFloor},
        {"Presenter Create", VRAction::PresenterCreate},
        {"Presenter Next", VRAction::PresenterNext},
        {"Presenter Previous", VRAction::PresenterPrevious},
        {"Recorder Pause", VRAction::RecorderPause},
        {"Recorder Start", VRAction::RecorderStart},
        {"Recorder Stop", VRAction::RecorderStop},
        {"Toggle Clip Plane Lock", VRAction::ToggleClipPlaneLock},
        {"Toggle Gaze", VRAction::ToggleGaze},
        {"Tool Clip Plane", VRAction::ToolClipPlane},
        {"Tool Clip Sphere", VRAction::ToolClipSphere},
        {"Tool Draw Clear", VRAction::ToolDrawClear},
        {"Tool Draw", VRAction::ToolDraw},
        {"Tool QUV Sphere", VRAction::ToolQUVSphere},
        {"Tool Pointer", VRAction::ToolPointer},
        {"Window Toggle Hierarchy", VRAction::WindowToggleHierarchy},
        {"Window Toggle Text", VRAction::WindowToggleText},
        {"Window Toggle View 2D", VRAction::WindowToggleView2D},
    };
    // The number rises with each case, from 3 for "Adjust Confocal" to 26 for the last, so a
    // controller that is fixed or left over from the call before would be noticed.
    int controller = 3;
    for (const auto& [name, action] : cases) {
        // Without clearing, the count below would include the earlier cases.
        calls.clear();
        EXPECT_TRUE(RunVRAction(name, controller)) << name;
        ASSERT_EQ(calls.size(), 1u) << name;
        EXPECT_EQ(calls[0], std::make_pair(action, controller)) << name;
        ++controller;
    }
}

// The menu's reset is the Home hot key's re-centre, whatever the VR handler.
TEST_F(RecordedActions, ResetViewFiresTheHomeBindingForAnyController) {
    std::vector<unsigned int> homeFires;
    // The lambda refers to the local vector, so this binding must not outlive the test.
    HotkeyManager::Instance()->Register(platform::VK_HOME, false, false, false,
                                        [&](HotkeyManager::HotkeyInfo&, unsigned int count) { homeFires.push_back(count); });
    EXPECT_TRUE(RunVRAction("Reset View", 2));
    EXPECT_TRUE(RunVRAction("Reset View", 5));
    // The null callback takes the place of the lambda before homeFires goes out of scope.
    HotkeyManager::Instance()->Register(platform::VK_HOME, false, false, false, nullptr);
    // The count goes on from 1 to 2 although the controllers differ: the binding counts its own
    // firings, not those of a controller.
    EXPECT_EQ(homeFires, (std::vector<unsigned int>{1, 2}));
    EXPECT_TRUE(calls.empty()) << "the scene's handler is not asked";
}

TEST_F(RecordedActions, EmptyNoneToggleAndUnknownNamesDoNothing) {
    // True means that the name is known, not that something ran; the empty call list at the end
    // shows that nothing did.
    for (const char* name : {"", "None", "Background Toggle Dome", "Background Toggle Everything",
                             "Background Toggle Floor"})
        EXPECT_TRUE(RunVRAction(name, 1)) << "registered: " << name;
    // Names match exactly: an unknown word, another letter case and a trailing space are each
    // refused.
    for (const char* name : {"Jump", "tool pointer", "Reset View "}) EXPECT_FALSE(RunVRAction(name, 1)) << name;
    EXPECT_TRUE(calls.empty());
}

TEST(VRActionRegistry, WithoutAHandlerAnActionDoesNothing) {
    // Set here and not assumed, because the handler is shared by the whole process. The return
    // value again speaks for the name alone, so it stays true with nobody to receive the action.
    SetVRActionHandler(nullptr);
    EXPECT_TRUE(RunVRAction("Tool Draw", 0));
}
