// Pointing at structures, drawing with the pen, and what two controllers
// do to each other; the pointer's scene element; the document's device
// controls.
#include <algorithm>

#include "vr/scene/ControllerScene.h"

#include "gl/meshes/ComplexObject.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRHands.h"
#include "vr/input/TrackedDevices.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/panels/Button3D.h"
#include "volume/elements/ElementGroup.h"

using namespace controllertest;

namespace {

// Drives the simulated left and right controllers through whole input passes and checks what they
// light, select, draw and take from each other. Buttons and SetPose change only the simulated
// devices; a control learns of the change when Pass runs, so each step sets the input, runs a pass
// and then checks. The fixtures start from the controls that ControllerScene obtains with a first
// pass. The document, the hover state, the highlight list and the info hooks outlive a single
// test, so they are cleared or replaced around each one.
class Pointing : public ControllerScene {
protected:
    // The base goes first because it creates the body area that the target is added to. The hook
    // captures this fixture, so it must not outlive it; the base TearDown replaces it with empty
    // hooks.
    void SetUp() override {
        ControllerScene::SetUp();
        // On the right controller's ray (template space is tracking space
        // before the first frame publishes the main view).
        target = area->GetAnatomicalStructures().FindOrCreateElement("Pointing target");
        ASSERT_NE(target, nullptr);
        // The right controller stands at x = 0.2 and points along -z, so its ray runs through the
        // centre of this sphere of radius 1 and enters it at z = -5 + 1 = -4.
        Element::AttachObject(target, ComplexObject::MakeSphere(glm::dvec3(0.2, 0.0, -5.0), 1.0f, 16, 16),
                              Element::KindReference);
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) { selected.push_back(uid); };
        SetInfoHooks(hooks);
    }
    void TearDown() override {
        // The root control is one instance for the process, so a hover left here would carry over
        // into the next test.
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRight);
        Element::DetachObject(target);
        ControllerScene::TearDown();
    }
    bool TargetLit() const {
        // Compares by address in a copy of the shared highlight list, which the base SetUp has
        // emptied, so a hit can only come from the running test.
        const std::vector<Element*> lit = Element::GetHighlightList();
        return std::find(lit.begin(), lit.end(), target) != lit.end();
    }

    Element* target = nullptr;
    std::vector<std::int32_t> selected;
};

TEST_F(Pointing, TouchingHighlightsTheStructureAndPressingSelectsIt) {
    // The second argument is the pressed mask and the third the touched mask: here the thumb only
    // rests on the pad.
    Buttons(kRight, 0, kPad);
    Pass();
    EXPECT_TRUE(TargetLit());
    EXPECT_TRUE(target->highlighted);
    EXPECT_TRUE(selected.empty()) << "touching does not select";
    // A pressed pad is touched as well, so both masks carry the bit.
    Buttons(kRight, kPad, kPad);
    Pass();
    EXPECT_EQ(right->GetMessage(), "Requested Text");
    // Comparing the whole list also proves that one press reports the structure once, not
    // repeatedly.
    EXPECT_EQ(selected, std::vector<std::int32_t>{target->GetUid()});
    EXPECT_EQ(LastVRSelectedElement(), target->GetUid());
    const glm::dvec4 hover = BodyArea::GetHoverPosition();
    EXPECT_NEAR(hover.z, -4.0, 0.05) << "the sphere's near side";
}

TEST_F(Pointing, PointingAtNothingClearsUnlessAPanelIsHovered) {
    Buttons(kRight, 0, kPad);
    Pass();
    ASSERT_TRUE(TargetLit());
    // The ray now runs along x = 5, while the sphere spans x from -0.8 to 1.2, so it misses.
    vr::sim::Control().SetPose(kRight, PoseAt(5.0f, 0.0f, 0.0f));
    auto panel = Control3D::Make<Button3D>(nullptr, glm::mat4(1.0f));
    // The hover belongs to the same hand that points. While it is set, a miss must leave the
    // earlier highlight as it was.
    PrimaryControl3D::GetInstance()->SetHovered(panel.get(), kRight);
    Pass();
    EXPECT_TRUE(TargetLit()) << "a panel is hovered";
    // Lifts the hover before the local panel goes out of scope, since the root was handed only a
    // raw pointer to it. The next pass misses with no panel in the way and clears the highlight.
    PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRight);
    Pass();
    EXPECT_FALSE(TargetLit());
}

TEST_F(Pointing, TwoTouchingPointersPickNeither) {
    // Both hands now share one ray through the target, so either of them alone would light it.
    vr::sim::Control().SetPose(kLeft, PoseAt(0.2f, 0.0f, 0.0f));
    Buttons(kLeft, 0, kPad);
    Buttons(kRight, 0, kPad);
    // Each hand sees the other's touch of the pass before: from the
    // second pass on both know.
    Pass();
    // The first pass may have lit the target before both touches were known. Emptying the list
    // makes the check below judge only the later passes.
    Element::ClearHighlights(false);
    Pass();
    Pass();
    EXPECT_FALSE(TargetLit());
    // Assigned directly because SetTool would also switch the confocal effect on and show a
    // message. The right thumb still rests on the pad, so only the change of tool ends the
    // conflict.
    right->Tool = ToolConfocal;
    Pass();
    EXPECT_TRUE(left->TouchpadTouched);
    EXPECT_TRUE(TargetLit()) << "the left one points once the right holds another tool";
}

// The right ray still passes through the target for each tool, and the highlight list starts
// empty, so a tool that pointed by mistake would light it.
TEST_F(Pointing, ToolsThatDoNotPointLeaveTheHighlightsAlone) {
    for (const ControllerTool tool : {ToolClipSphere, ToolClipPlane, ToolQUVSphere, ToolDrawTool, ToolScanOpacity}) {
        right->Tool = tool;
        Buttons(kRight, 0, kPad);
        Pass();
        EXPECT_FALSE(TargetLit()) << ControllerToolName(tool);
    }
}

TEST_F(Pointing, ManyPassesInOneFrameRebuildThePointerOnceInTheRoleColour) {
    ShowPointers = true;
    // Runs what SetUp left in the queue, so that the count below covers only tasks posted by these
    // passes.
    RenderTaskQueue::RunAll();
    Buttons(kRight, 0, kPad);
    // Nothing runs the queue between the passes, so repeated requests have to collapse into a
    // single waiting entry.
    for (int i = 0; i < 50; ++i) Pass();
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), String("Controller Pointer")), 1);
    RenderTaskQueue::RunAll();
    // This call creates a missing element, so a non-null result alone proves nothing; the attached
    // object checked below shows that the task did its work.
    Element* tube = area->GetAnatomicalStructures().FindOrCreateElement("Controller Right Hand");
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(tube->GetObject()) << "the tube is attached";
    EXPECT_TRUE(tube->shownLeft && tube->shownRight);
    const Color colour = tube->GetColor();
    // The tube is pure red, unlike the lighter (1, 0.4, 0.4) that the right controller itself
    // reports from GetColor.
    EXPECT_EQ(colour, Color(255, 0, 0, 255));
    Element::DetachObject(tube);
}

class Pen : public ControllerScene {
protected:
    std::vector<DrawMode::Stroke> Strokes() const { return area->GetDrawing().GetStrokes(); }
    // Zero stands both for no stroke at all and for an empty last stroke, which is what the list
    // ends with once the pen is lifted.
    std::size_t PointsOfLastStroke() const {
        const auto strokes = Strokes();
        return strokes.empty() ? 0 : strokes.back().size();
    }
};

TEST_F(Pen, PointsTooCloseOrTooFarAreSkippedButTheFirstIsAlwaysAdded) {
    right->Tool = ToolDrawTool;
    // Touching the trigger is enough to draw; it is not pressed here.
    Buttons(kRight, 0, kTrigger);
    Pass();
    ASSERT_FALSE(right->PenUp);
    EXPECT_EQ(PointsOfLastStroke(), 1u);
    vr::sim::Control().SetPose(kRight, PoseAt(0.25f, 0.0f, 0.0f));
    Pass();
    EXPECT_EQ(PointsOfLastStroke(), 1u) << "0.05 from the last point";
    // 0.75 - 0.2 = 0.55 from the last point kept, so this one is added. The move to 20 further
    // down is 19.25 from it and is dropped as a jump.
    vr::sim::Control().SetPose(kRight, PoseAt(0.75f, 0.0f, 0.0f));
    Pass();
    EXPECT_EQ(PointsOfLastStroke(), 2u);
    vr::sim::Control().SetPose(kRight, PoseAt(20.0f, 0.0f, 0.0f));
    Pass();
    EXPECT_EQ(PointsOfLastStroke(), 2u) << "a jump";
    const DrawMode::Point first = Strokes().back().front();
    EXPECT_NEAR(first.position.x, 0.2f, 1e-5f);
    // The controller stands at z = 0, so the pen tip lies 0.25 ahead of it along -z.
    EXPECT_NEAR(first.position.z, -0.25f, 1e-5f);
    EXPECT_NEAR(first.color.r, 1.0, 1e-9) << "(1, 0.4, 0.4) x 255 truncated";
    // 0.4 x 255 = 102, and dividing by 255 again gives the stored green.
    EXPECT_NEAR(first.color.g, 102.0 / 255.0, 1e-9);
    EXPECT_FLOAT_EQ(first.size, 2.0f * area->GetDrawing().GetPointSize());
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_TRUE(right->PenUp);
    EXPECT_TRUE(Strokes().back().empty()) << "the stroke ended";
}

TEST_F(Pen, TheOtherTriggerOrALostDeviceEndsTheStroke) {
    right->Tool = ToolDrawTool;
    Buttons(kRight, 0, kTrigger);
    Pass();
    ASSERT_FALSE(right->PenUp);
    // The right trigger stays touched from here to the end; only the left hand's input changes
    // until the device is lost.
    Buttons(kLeft, 0, kTrigger);
    Pass();
    EXPECT_TRUE(right->PenUp) << "both triggers";
    // With the left trigger free again, the right one is still touched, so the next pass puts the
    // pen down without a new touch.
    Buttons(kLeft, 0, 0);
    Pass();
    ASSERT_FALSE(right->PenUp);
    vr::sim::Control().SetTrackingResult(kRight, vr::TrackingResult_Running_OutOfRange, false);
    Pass();
    EXPECT_TRUE(right->PenUp) << "the device was lost mid-stroke";
    EXPECT_TRUE(Strokes().back().empty());
}

TEST_F(Pen, OneControllerAloneDrawsNothing) {
    // Makes the document forget both hands and then know only the right one. The fixture's own
    // pointers keep the old controls alive, but the document no longer finds a partner among them.
    document->ForgetDeviceControls();
    document->EnsureDeviceControl(kRight);
    const std::shared_ptr<Controller3D> alone = document->GetDeviceControl(kRight);
    ASSERT_TRUE(alone);
    alone->Tool = ToolDrawTool;
    vr::VREvent_t event{};
    event.trackedDeviceIndex = kRight;
    vr::VRControllerState001_t state{};
    vr::TrackedDevicePose_t pose{};
    ASSERT_TRUE(GetDeviceStateWithPose(kRight, state, pose));
    state.ulButtonTouched = kTrigger;
    // Called directly because Pass has the document ensure controls for the devices it meets,
    // which could bring the left hand back.
    alone->HandleControllerEvent(event, pose, state);
    EXPECT_TRUE(alone->PenUp);
    EXPECT_EQ(PointsOfLastStroke(), 0u);
}

class PenWithoutTrigger : public Pen {
protected:
    // SetUp calls this virtual, so the override is in place before the devices are loaded. The
    // right controller is declared without a trigger and there is no tracker.
    std::string Script() const override {
        return "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right no-trigger\npacing immediate\n"
               "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\n";
    }
};

TEST_F(PenWithoutTrigger, AControllerWithoutATriggerAxisNeverDraws) {
    right->Tool = ToolDrawTool;
    Buttons(kRight, 0, kTrigger);
    for (int i = 0; i < 5; ++i) {
        // Steps of 0.5 are neither too close nor a jump by the spacing rule, so only the absent
        // trigger axis can keep the points out.
        vr::sim::Control().SetPose(kRight, PoseAt(0.2f + 0.5f * float(i), 0.0f, 0.0f));
        Pass();
    }
    EXPECT_TRUE(right->PenUp);
    EXPECT_EQ(PointsOfLastStroke(), 0u);
}

class TwoControllers : public ControllerScene {};

TEST_F(TwoControllers, ChoosingTheOthersToolGivesItThePointer) {
    left->SetTool(ToolClipPlane);
    EXPECT_EQ(left->GetMessage(), "Clip Plane Activated");
    // ClipPlaneActive holds a number rather than a flag, so it is checked here and not in the
    // table of flags in the next test.
    EXPECT_EQ(Setting(&CurrentDrawSettings::ClipPlaneActive), 6);
    // A tool other than the pointer has one holder: when the right hand takes it, the left falls
    // back to the pointer and says so.
    right->SetTool(ToolClipPlane);
    EXPECT_EQ(left->Tool, ToolPointer);
    EXPECT_EQ(left->GetMessage(), "Pointer Activated");
    EXPECT_EQ(right->GetMessage(), "Clip Plane Activated");
    left->SetTool(ToolPointer);
    right->SetTool(ToolPointer);
    EXPECT_EQ(left->Tool, ToolPointer) << "both may hold the pointer";
    EXPECT_EQ(right->Tool, ToolPointer);
}

TEST_F(TwoControllers, ChoosingAToolSwitchesItsEffectOn) {
    struct Case {
        ControllerTool tool;
        // A pointer to member lets one loop read a different flag for each tool through Setting.
        bool CurrentDrawSettings::*field;
    };
    for (const Case& c : {Case{ToolConfocal, &CurrentDrawSettings::UseConfocal},
                          Case{ToolNearPlane, &CurrentDrawSettings::UseNearPlane},
                          Case{ToolClipSphere, &CurrentDrawSettings::ClipSphereActive},
                          Case{ToolQUVSphere, &CurrentDrawSettings::QUVSphereActive}}) {
        right->SetTool(c.tool);
        EXPECT_TRUE(Setting(c.field)) << ControllerToolName(c.tool);
        EXPECT_EQ(right->GetMessage(), ControllerToolName(c.tool) + " Activated");
    }
}

TEST_F(TwoControllers, TheDocumentKnowsItsHandsInIndexOrder) {
    EXPECT_EQ(document->GetOtherController(kLeft), right);
    EXPECT_EQ(document->GetOtherController(kRight), left);
    EXPECT_EQ(document->GetOtherController(9), left) << "the first by index";
    document->EnsureDeviceControl(kTracker);
    ASSERT_TRUE(document->GetDeviceControl(kTracker));
    EXPECT_EQ(document->GetOtherController(kRight), left) << "a tracker is no hand";
    EXPECT_EQ(document->GetDeviceControl(0), nullptr) << "the headset was never ensured";
}

TEST_F(TwoControllers, ThePanelsHearFromTheDocumentWhetherTheOtherHandsThumbRests) {
    Buttons(kLeft, 0, kPad);
    // Only the simulated device has changed so far; the answer comes from the control's state,
    // which the next pass updates.
    EXPECT_FALSE(IsOtherHandTouching(kRight)) << "the left control has not seen the touch yet";
    Pass();
    ASSERT_TRUE(left->TouchpadTouched);
    EXPECT_TRUE(IsOtherHandTouching(kRight));
    EXPECT_FALSE(IsOtherHandTouching(kLeft)) << "the right thumb is lifted";
    EXPECT_TRUE(IsOtherHandTouching(9)) << "the first hand by index";
    Buttons(kLeft, 0, 0);
    Pass();
    EXPECT_FALSE(IsOtherHandTouching(kRight));
    Buttons(kLeft, 0, kPad);
    Pass();
    // The left pad is still touched on the device and the fixture still holds the left control, so
    // the false below depends on the document's own list alone.
    document->ForgetDeviceControls();
    EXPECT_FALSE(IsOtherHandTouching(kRight)) << "a hand without a control is no other hand";
}

TEST_F(TwoControllers, ADeviceOfNoClassGetsNoControlAndNoColour) {
    // The script declares devices 0 to 3, so 7 is absent, and 64 is OpenVR's device limit, one
    // past the last valid index.
    document->EnsureDeviceControl(7);
    EXPECT_EQ(document->GetDeviceControl(7), nullptr);
    document->EnsureDeviceControl(64);
    EXPECT_EQ(document->GetDeviceControl(64), nullptr);
}

TEST_F(TwoControllers, ColoursFollowTheRoles) {
    EXPECT_EQ(left->GetColor(), glm::vec4(0.4f, 1.0f, 0.4f, 1.0f));
    EXPECT_EQ(right->GetColor(), glm::vec4(1.0f, 0.4f, 0.4f, 1.0f));
    document->EnsureDeviceControl(kTracker);
    EXPECT_EQ(document->GetDeviceControl(kTracker)->GetColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // The hands swap roles.
    ASSERT_TRUE(vr::sim::Control().Load(
        "device 0 hmd\ndevice 1 controller right\ndevice 2 controller left\ndevice 3 tracker\npacing immediate\n"
        "pose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\n"));
    // The controls are not made anew: left is still device 1 and right device 2. Their colours and
    // menus therefore have to follow the current role, not the role they had when created.
    Pass();
    EXPECT_EQ(left->GetColor(), glm::vec4(1.0f, 0.4f, 0.4f, 1.0f));
    EXPECT_EQ(right->GetColor(), glm::vec4(0.4f, 1.0f, 0.4f, 1.0f));
    EXPECT_EQ(GetMenuItems(kRight), GetVRMenuList(VRMenuRole::Left));
}

TEST_F(TwoControllers, SelectingTheSameStructureTwiceTellsTheDocumentOnce) {
    std::vector<std::int32_t> selected;
    InfoHooks hooks;
    hooks.setSelectedElement = [&selected](std::int32_t uid) { selected.push_back(uid); };
    SetInfoHooks(hooks);
    // SetUp has reset the remembered selection, so the first 42 counts as a change, the second
    // does not, and 43 does again.
    document->SelectElement(42);
    document->SelectElement(42);
    document->SelectElement(43);
    EXPECT_EQ(selected, (std::vector<std::int32_t>{42, 43}));
}

}  // namespace
