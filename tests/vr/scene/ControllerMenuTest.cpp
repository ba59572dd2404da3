// The open radial menu through the stand-in's input passes on a manual
// clock: hovering by the thumb's direction (a 1000 µs pulse per change, the
// stand-in records them), entering submenus and running actions by pad
// presses (a 2000 µs pulse, then the menu closes), and each of the 30
// actions chosen through the built-in menu.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "vr/scene/ControllerScene.h"

#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRFormActions.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/scene/VRMenuActions.h"

using namespace controllertest;

namespace {

// Steers the open menu with a simulated thumb and checks the hovered item, the haptic pulses, the
// chosen tool and the effects of the actions. Touch turns a ring position into pad coordinates and
// runs one input pass; PressAt builds a full click from a touch, a press and a release.
// BuiltInActions adds Choose, which looks up an item's chain of parents and clicks through it from
// the top. Item lists, form hooks, settings and the root control outlive a single test, so the
// fixtures and some tests put them back.
constexpr float kDegree = 3.14159265f / 180.0f;

class OpenMenu : public ControllerScene {
protected:
    void SetUp() override {
        ControllerScene::SetUp();
        // The window actions need the document's windows, so they are created here unless an
        // earlier set-up already did so.
        if (!document->MainWindow) document->Initialize();
        InstallVRSceneActions();
        ResetVRMenuLists();
        // Starts each test without presenter or recorder hooks, which the test of those items
        // relies on for its first round.
        ClearVRFormActions();
    }
    void TearDown() override {
        ClearVRFormActions();
        ResetVRMenuLists();
        ControllerScene::TearDown();
    }

    void Open() {
        // Opens the menu directly, without the menu button, so no press time or debounce comes
        // into play. The hover is left as it was.
        right->MenuOpen = true;
        right->CurrentMenu = -1;
    }
    // The thumb at ring position `position` (0 left, 90 top) and distance r.
    void Touch(float position, float r = 1.0f, bool press = false) {
        // The minus sign puts position 0 on the left: 0 gives (-1, 0), 90 gives (0, 1) and 180
        // gives (1, 0), each times r.
        const float x = -r * std::cos(position * kDegree);
        const float y = r * std::sin(position * kDegree);
        // The pad is reported as touched even when it is pressed, because a press without a touch
        // would have no thumb position to choose by.
        Buttons(kRight, press ? kPad : 0, kPad, x, y);
        clock.Advance(10);
        Pass();
    }
    void Release() {
        Buttons(kRight, 0, 0);
        clock.Advance(10);
        Pass();
    }
    // Touches, presses and lets go at the position.
    void PressAt(float position) {
        // The first touch sets the hover before the press arrives, and the release at the end is
        // needed because a pad that stays down does not count as a new press.
        Touch(position);
        Touch(position, 1.0f, true);
        Release();
    }
    static int Pulses(unsigned short microseconds) {
        int n = 0;
        // Counts all recorded pulses of this length so far, not those since the last call, so the
        // expected numbers in a test add up. Pulses of the left controller or another axis are
        // left out.
        for (const vr::sim::HapticPulse& pulse : vr::sim::Control().Records().hapticPulses)
            n += pulse.device == kRight && pulse.axis == 0 && pulse.microseconds == microseconds ? 1 : 0;
        return n;
    }
};

// Unlike a plain top-level item, this one takes its parent and action name from the caller, so
// submenus and unknown actions can be built.
VRMenuItem Item(int parent, int action, int position, const char* actionName, const char* name) {
    return VRMenuItem{parent, action, position, actionName, 0, name, ""};
}

}  // namespace

TEST_F(OpenMenu, AHoverChangeGivesOneShortPulse) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Tool Draw", "A"), Item(-1, 2, 90, "Tool Pointer", "B")});
    Open();
    Touch(0);
    EXPECT_EQ(right->HoveredAction, 1);
    EXPECT_EQ(Pulses(1000), 1);
    Touch(3);
    EXPECT_EQ(Pulses(1000), 1) << "still the same item";
    Touch(88);
    EXPECT_EQ(right->HoveredAction, 2);
    EXPECT_EQ(Pulses(1000), 2);
    // Halfway between the items at 0 and 90. Losing the hover is a change as well, so it brings
    // the third pulse; -1 means that the thumb is out on the ring with no item near, while -100
    // stands for no usable touch.
    Touch(45);
    EXPECT_EQ(right->HoveredAction, -1) << "nothing near";
    EXPECT_EQ(Pulses(1000), 3);
    EXPECT_TRUE(right->MenuOpen);
    EXPECT_EQ(Pulses(2000), 0);
}

TEST_F(OpenMenu, AFingerNearTheCentreHoversNothing) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Tool Draw", "A")});
    Open();
    struct Case {
        float r;
        int hovered;
    };
    // At position 0 the thumb's distance is exactly r, so 0.49 and 0.5 test the limit itself, and
    // 0.5 already hovers. Values on both sides alternate, so each case has to change the result of
    // the one before.
    for (const Case& c : {Case{0.49f, -100}, Case{0.5f, 1}, Case{0.0f, -100}, Case{0.9f, 1}}) {
        Touch(0, c.r);
        EXPECT_EQ(right->HoveredAction, c.hovered) << c.r;
    }
    Release();
    EXPECT_EQ(right->HoveredAction, -100) << "no touch";
    EXPECT_EQ(right->TouchPointX, 0.0f);
}

TEST_F(OpenMenu, ASubmenuOpensWithoutTheLongPulseAndStaysOpen) {
    SetVRMenuList(VRMenuRole::Right,
                  {Item(-1, 5, 90, "None", "Sub"), Item(5, 50, 0, "Tool Draw", "Inner"), Item(-1, 6, 0, "Tool Draw", "X")});
    Open();
    Touch(90);
    Touch(90, 1.0f, true);
    EXPECT_TRUE(right->MenuOpen);
    EXPECT_EQ(right->CurrentMenu, 5);
    EXPECT_EQ(right->HoveredAction, -100);
    EXPECT_EQ(Pulses(2000), 0);
    // The pad is still down from entering the submenu. If this counted, one long press would run
    // straight through the submenu and choose whatever lies under the thumb.
    Touch(0, 1.0f, true);
    EXPECT_EQ(right->Tool, ToolPointer) << "the pad was not let go: the press does not count";
    EXPECT_TRUE(right->MenuOpen);
    Release();
    PressAt(0);
    EXPECT_EQ(right->Tool, ToolDrawTool) << "the submenu's item";
    EXPECT_FALSE(right->MenuOpen);
}

TEST_F(OpenMenu, AnActionGivesOneLongPulseAndCloses) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 180, "Tool Clip Sphere", "A")});
    Open();
    PressAt(180);
    EXPECT_EQ(Pulses(2000), 1);
    EXPECT_EQ(right->Tool, ToolClipSphere);
    EXPECT_FALSE(right->MenuOpen);
    EXPECT_EQ(right->CurrentMenu, -1);
    EXPECT_EQ(left->Tool, ToolPointer) << "only the controller whose menu chose it";
}

TEST_F(OpenMenu, AnUnknownNameClosesAndDoesNothingAnEmptyNameIsNoButton) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Jump", "A"), Item(-1, 2, 180, "Tool Draw", "")});
    Open();
    // The nameless item comes first because pressing it leaves the menu open, so the second press
    // needs no new Open.
    PressAt(180);
    EXPECT_TRUE(right->MenuOpen) << "an item without a name is not pressed";
    EXPECT_EQ(right->Tool, ToolPointer);
    EXPECT_EQ(Pulses(2000), 0);
    PressAt(0);
    EXPECT_FALSE(right->MenuOpen);
    // An unknown action still gives the long pulse: the pulse confirms that an item was pressed,
    // not that something was done.
    EXPECT_EQ(Pulses(2000), 1);
    EXPECT_EQ(right->Tool, ToolPointer);
}

TEST_F(OpenMenu, TheEmptyAndNoneActionsCloseAndDoNothing) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "", "A"), Item(-1, 2, 180, "None", "B")});
    for (const float position : {0.0f, 180.0f}) {
        // Each press closes the menu, so it has to be opened again for the second item.
        Open();
        PressAt(position);
        EXPECT_FALSE(right->MenuOpen) << position;
        EXPECT_EQ(right->Tool, ToolPointer) << position;
    }
    EXPECT_EQ(Pulses(2000), 2);
}

TEST_F(OpenMenu, BackgroundToggleDomeClosesAndChangesNothing) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    // The two flags start out different, so a change to either one, or a swap, would show.
    root->ShowDome = true;
    root->ShowFloor = false;
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Background Toggle Dome", "A")});
    Open();
    PressAt(0);
    EXPECT_FALSE(right->MenuOpen);
    EXPECT_TRUE(root->ShowDome);
    EXPECT_FALSE(root->ShowFloor);
    // The root is one shared instance, so the floor is switched back on for the tests that follow.
    root->ShowFloor = true;
}

TEST_F(OpenMenu, TheLeftHandReadsItsOwnList) {
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Tool Draw", "A")});
    // Both lists use the same action number and position, so only the tool that results tells
    // which list was read.
    SetVRMenuList(VRMenuRole::Left, {Item(-1, 1, 0, "Tool QUV Sphere", "A")});
    left->MenuOpen = true;
    left->CurrentMenu = -1;
    // Touch and PressAt work the right controller only, so the left thumb is set by hand: (-1, 0)
    // is position 0, first touched and then pressed.
    Buttons(kLeft, 0, kPad, -1, 0);
    Pass();
    Buttons(kLeft, kPad, kPad, -1, 0);
    Pass();
    EXPECT_EQ(left->Tool, ToolQUVSphere);
}

// Every action of the built-in menu, chosen by the thumb through its
// submenus, with what it did.
class BuiltInActions : public OpenMenu {
protected:
    // Opens the menu and walks from the top to the item by its path.
    void Choose(int actionId) {
        const VRMenu& menu = BuiltInVRMenu();
        std::vector<VRMenuItem> path;
        // Climbs from the wanted item to its parents until the lookup gives an item with ActionID
        // -1. Inserting at the front turns the order round, so an item 50 inside submenu 5 gives
        // the path 5, 50.
        for (VRMenuItem item = FindItemByActionID(menu, actionId); item.ActionID != -1;
             item = FindItemByActionID(menu, item.ParentID))
            path.insert(path.begin(), item);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks and clean-up still run.
        ASSERT_FALSE(path.empty()) << actionId;
        // Clears a press left from earlier, which would keep the first step from counting.
        Release();
        Open();
        for (const VRMenuItem& step : path) PressAt(float(step.Position));
    }
    int IdOf(const char* actionName) const {
        for (const VRMenuItem& item : BuiltInVRMenu())
            if (item.ActionName == actionName) return item.ActionID;
        // Marks the test as failed but lets it go on. The -1 returned then gives Choose an empty
        // path, so nothing is pressed.
        ADD_FAILURE() << actionName << " is not in the built-in menu";
        return -1;
    }
};

TEST_F(BuiltInActions, EachToolItemGivesItsTool) {
    const std::map<std::string, std::int32_t> tools = {
        {"Adjust Confocal", ToolConfocal},   {"Adjust Near Plane", ToolNearPlane}, {"Adjust Scan Opacity", ToolScanOpacity},
        {"Tool Clip Plane", ToolClipPlane},  {"Tool Clip Sphere", ToolClipSphere}, {"Tool Draw", ToolDrawTool},
        {"Tool QUV Sphere", ToolQUVSphere},  {"Tool Pointer", ToolPointer},
    };
    for (const auto& [name, tool] : tools) {
        // Starts from a different tool each time, so an item that does nothing cannot pass; the
        // pointer item therefore starts from the drawing tool.
        right->Tool = tool == ToolPointer ? ToolDrawTool : ToolPointer;
        Choose(IdOf(name.c_str()));
        EXPECT_EQ(right->Tool, tool) << name;
        EXPECT_FALSE(right->MenuOpen) << name;
    }
}

TEST_F(BuiltInActions, BackgroundItemsSetTheRootsFlagsAndTheTogglesDoNothing) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    struct Case {
        const char* name;
        bool dome, floor;
    };
    const Case cases[] = {{"Background Show Nothing", false, false},
                          {"Background Show Only Dome", true, false},
                          {"Background Show Only Floor", false, true},
                          {"Background Show Everything", true, true}};
    for (const Case& c : cases) {
        Choose(IdOf(c.name));
        EXPECT_EQ(root->ShowDome, c.dome) << c.name;
        EXPECT_EQ(root->ShowFloor, c.floor) << c.name;
    }
    // The toggles are not in the built-in menu: they come from files.
    SetVRMenuList(VRMenuRole::Right, {Item(-1, 1, 0, "Background Toggle Everything", "A"),
                                      Item(-1, 2, 180, "Background Toggle Floor", "B")});
    // The last case above left the floor on, so with the dome off the flags differ and either
    // toggle would be noticed.
    root->ShowDome = false;
    for (float position : {0.0f, 180.0f}) {
        Release();
        Open();
        PressAt(position);
        EXPECT_FALSE(root->ShowDome);
        EXPECT_TRUE(root->ShowFloor);
    }
    root->ShowDome = true;
}

TEST_F(BuiltInActions, ClipLockAndGazeToggleAndSayWhatTheyDid) {
    // Starts locked, so the first choice must unlock and the second brings the lock back.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneLock = true; });
    Choose(IdOf("Toggle Clip Plane Lock"));
    EXPECT_FALSE(Setting(&CurrentDrawSettings::ClipPlaneLock));
    EXPECT_EQ(right->GetMessage(), "Clip Plane Unlocked");
    Choose(IdOf("Toggle Clip Plane Lock"));
    EXPECT_TRUE(Setting(&CurrentDrawSettings::ClipPlaneLock));
    EXPECT_EQ(right->GetMessage(), "Clip Plane Locked");

    GazeTracking = false;
    Choose(IdOf("Toggle Gaze"));
    EXPECT_TRUE(GazeTracking);
    EXPECT_EQ(right->GetMessage(), "Unicorn Horn Enabled");
    Choose(IdOf("Toggle Gaze"));
    EXPECT_FALSE(GazeTracking);
    EXPECT_EQ(right->GetMessage(), "Unicorn Horn Disabled");
}

TEST_F(BuiltInActions, WindowItemsToggleTheirWindows) {
    const std::pair<const char*, std::shared_ptr<Control3D>> windows[] = {
        {"Window Toggle View 2D", document->MainWindow},
        {"Window Toggle Text", document->TextWindow},
        {"Window Toggle Hierarchy", document->HierarchyWindow},
    };
    for (const auto& [name, window] : windows) {
        ASSERT_TRUE(window) << name;
        // Reads the present state instead of assuming one. The first choice must flip it and the
        // second restores it, so each window ends as it was found.
        const bool hidden = window->IsHidden();
        Choose(IdOf(name));
        EXPECT_NE(window->IsHidden(), hidden) << name;
        Choose(IdOf(name));
        EXPECT_EQ(window->IsHidden(), hidden) << name;
    }
}

TEST_F(BuiltInActions, DrawClearEmptiesTheDrawing) {
    auto points = [this] {
        std::size_t n = 0;
        // Counts points, not strokes, so strokes that are left but hold no points still count as
        // an empty drawing.
        for (const DrawMode::Stroke& stroke : area->GetDrawing().GetStrokes()) n += stroke.size();
        return n;
    };
    area->EditDrawing([](DrawMode& drawing) {
        drawing.AddPoint(glm::vec3(1.0f, 2.0f, 3.0f), Color(255, 0, 0, 255), 3.0f);
        drawing.AddPoint(glm::vec3(2.0f, 2.0f, 3.0f), Color(255, 0, 0, 255), 3.0f);
    });
    // Makes sure that there was something to clear; otherwise the zero below would prove nothing.
    ASSERT_GT(points(), 0u);
    Choose(IdOf("Tool Draw Clear"));
    EXPECT_EQ(points(), 0u);
}

TEST_F(BuiltInActions, PresenterAndRecorderItemsReachTheFormHooksAndDoNothingWithout) {
    std::vector<std::string> calls;
    // The hooks keep a reference to the local `calls`, so they must not outlive this test;
    // TearDown clears them. `what` points to a string literal and stays valid.
    auto record = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    const char* names[] = {"Presenter Create", "Presenter Next", "Presenter Previous",
                           "Recorder Start",   "Recorder Pause", "Recorder Stop"};
    for (const char* name : names) Choose(IdOf(name));
    EXPECT_TRUE(calls.empty());
    SetVRPresenterActions(record("create"), record("next"), record("previous"));
    SetVRRecorderActions(record("start"), record("pause"), record("stop"));
    for (const char* name : names) Choose(IdOf(name));
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "next", "previous", "start", "pause", "stop"}));
}

TEST_F(BuiltInActions, ResetViewFiresHomeAndReloadsTheMenus) {
    std::vector<unsigned int> homeFires;
    // The callback refers to the local `homeFires`, and the manager outlives the test, so the key
    // is registered again with no callback further down.
    HotkeyManager::Instance()->Register(platform::VK_HOME, false, false, false,
                                        [&](HotkeyManager::HotkeyInfo&, unsigned int count) { homeFires.push_back(count); });
    // The files are read from the current directory: a folder of this
    // test's own, so that no other test process sees its file.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr-reset-view-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the menus are reloaded.
    std::ofstream(folder / "VR_LeftMenu.cfg")
        << R"({"MenuItem": {"ParentID": -1, "ActionID": 9, "Position": 0, "ActionName": "Tool Draw", )"
           R"("IconID": 0, "Name": "Only", "Description": ""}})";
    std::filesystem::current_path(folder);
    Choose(IdOf("Reset View"));
    // The old directory comes back before the folder is deleted, and both steps come before the
    // checks, so a failing ASSERT cannot leave the process in the wrong place.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    HotkeyManager::Instance()->Register(platform::VK_HOME, false, false, false, nullptr);
    EXPECT_EQ(homeFires.size(), 1u);
    ASSERT_EQ(GetVRMenuList(VRMenuRole::Left)->size(), 1u) << "the left file was read";
    EXPECT_EQ(GetVRMenuList(VRMenuRole::Left)->front().Name, "Only");
    // The folder holds no file for the right menu, so that list must still equal the built-in one
    // after the reload.
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Right), BuiltInVRMenu());
}
