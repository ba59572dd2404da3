// Drawing controllers through the stand-in in the test window: the
// runtime's models (loaded once per name, shared, faults logged once), the
// tool geometry and the message label, checked by reading pixels back.
#include <atomic>
#include <functional>
#include <string>

#include "vr/scene/ControllerScene.h"

#include "support/LogCapture.h"
#include "vr/panels/PanelTarget.h"
#include "vr/scene/RenderModel.h"

using namespace controllertest;
using paneltest::PanelTarget;
using paneltest::Pixel;

namespace {

// A model name no other test has used, so the process-wide cache starts
// without it.
std::string FreshModelName() {
    // The counter is raised before use, so names run drawn-model-1, drawn-model-2 and so on, and
    // none repeats within the process.
    static std::atomic<int> next{0};
    return "drawn-model-" + std::to_string(++next);
}

// Turned so its -Z axis points along +X: the laser runs to the right of the picture.
vr::HmdMatrix34_t PointingRight(float x, float y) {
    // The columns are the controller's axes in the world and the last one is its position. Column
    // 2 is (-1, 0, 0), so -Z points along +X; X goes to +Z and Y stays, which keeps it a proper
    // rotation. The remaining entries rely on the zero initialisation.
    vr::HmdMatrix34_t pose{};
    pose.m[0][2] = -1.0f;
    pose.m[1][1] = 1.0f;
    pose.m[2][0] = 1.0f;
    pose.m[0][3] = x;
    pose.m[1][3] = y;
    return pose;
}

// The two colours of the model's checkered texture. The ranges of this and the next three tests
// don't overlap, so a pixel counts for one kind at most: magenta needs green below 60, while pink
// needs it near 128 and white above 200.
bool IsChecker(const Pixel& p) {
    const bool magenta = p.r > 200 && p.g < 60 && p.b > 200;
    const bool green = p.r < 60 && p.g > 200 && p.b < 60;
    return magenta || green;
}
bool IsLaser(const Pixel& p) { return std::abs(p.r - 255) < 8 && std::abs(p.g - 102) < 8 && std::abs(p.b - 102) < 8; }
bool IsWhite(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool IsPink(const Pixel& p) { return p.r > 200 && std::abs(p.g - 128) < 20 && p.b > 200; }

// Describes the simulated devices in a script: both hands share one model name, with the right
// hand at the origin and the left 0.2 m beside it. Derived fixtures add a fault by filling
// extraScript before they call the base SetUp; text added later would miss the script.
class ControllerDrawing : public ControllerScene {
protected:
    std::string Script() const override {
        return "device 0 hmd\ndevice 1 controller left model " + model + "\ndevice 2 controller right model " +
               model + "\ndevice 3 tracker\npacing immediate\n"
               "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 0 0 0 0 0\npose 0 2 0 0 0 0 0 0\npose 0 3 1 0 0 0 0 0\n" +
               extraScript;
    }

    // Draws the controllers into a fresh picture and reads it back.
    void DrawInto(PanelTarget& target, const std::string& picture,
                  std::initializer_list<std::shared_ptr<Controller3D>> controllers) {
        for (const auto& controller : controllers) controller->Draw(glm::mat4(1.0f));
        target.ReadBack(picture);
    }
    // Counts matching pixels in the rectangle from (x0, y0) up to but not including (x1, y1). A
    // negative end means the picture's full size, so the defaults cover all of it. Rows count
    // upwards: y from 200 to 400 is the upper half.
    int Count(const PanelTarget& target, const std::function<bool(const Pixel&)>& test, int x0 = 0, int y0 = 0,
              int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = target.Size();
        if (y1 < 0) y1 = target.Size();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(target.At(x, y)) ? 1 : 0;
        return n;
    }
    // The left hand goes 0.5 m up, out of a picture that reaches 0.2 m from its centre, so only
    // the right hand's laser is seen. Pass then has to run for the controllers to take over the
    // new poses.
    void FacingRight() {
        vr::sim::Control().SetPose(kRight, PointingRight(0.0f, 0.0f));
        vr::sim::Control().SetPose(kLeft, PointingRight(0.0f, 0.5f));
        Pass();
    }

    // Made anew for each test's fixture object, so a model or failure cached under one test's name
    // can't decide another test's result.
    std::string model = FreshModelName();
    std::string extraScript;
};

TEST_F(ControllerDrawing, AModelIsLoadedOncePerNameAndSharedByBothHands) {
    // The cache outlives a single test, so only its growth can be checked: one entry more,
    // although two controllers asked for the name.
    const std::size_t cached = RenderModelCacheSize();
    FacingRight();
    PanelTarget target;
    DrawInto(target, "controller-model-shared", {left, right});
    EXPECT_EQ(RenderModelCacheSize(), cached + 1);
    EXPECT_TRUE(left->HasRenderModel());
    EXPECT_TRUE(right->HasRenderModel());
    EXPECT_EQ(vr::sim::Control().Records().liveRenderModels, 0) << "the runtime's copies are freed";
    EXPECT_EQ(vr::sim::Control().Records().liveTextures, 0);
    EXPECT_GT(Count(target, IsChecker, 130, 190, 270, 210), 500) << "the box about the origin";
    DrawInto(target, "controller-model-shared-again", {left, right});
    EXPECT_EQ(right->ModelLookups, 1) << "kept once found";
}

class SlowModel : public ControllerDrawing {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which is where the script is used. The runtime then
        // answers "still loading" three times before it delivers the model.
        extraScript = "fault model " + model + " loading 3\n";
        ControllerDrawing::SetUp();
    }
};

TEST_F(SlowModel, AModelStillLoadingAFewTimesArrivesInTheSameFrame) {
    PanelTarget target;
    // A single draw has to be enough, so the lookup repeats its request within the frame instead
    // of waiting for the next one.
    DrawInto(target, "controller-model-slow", {right});
    EXPECT_TRUE(right->HasRenderModel());
    EXPECT_GT(Count(target, IsChecker), 100);
}

class EndlessModel : public ControllerDrawing {
protected:
    void SetUp() override {
        // Far more "loading" answers than the draws below use up, so the model never arrives
        // during the test.
        extraScript = "fault model " + model + " loading 10000\n";
        ControllerDrawing::SetUp();
    }
};

// Each draw asks once more until the time is up: lookups 1 at 0 ms, 2 at 5000 ms and 3 at 10001
// ms. The third gives the name up, so the last draw leaves the count at 3.
TEST_F(EndlessModel, AModelThatNeverArrivesIsGivenUpAfterTenSecondsWhileTheToolsWork) {
    testsupport::LogCapture log;
    FacingRight();
    // Nothing pressed and the pad touched, which is enough to show the laser.
    Buttons(kRight, 0, kPad);
    Pass();
    PanelTarget target;
    DrawInto(target, "controller-model-endless", {right});
    EXPECT_FALSE(right->HasRenderModel());
    EXPECT_GT(Count(target, IsLaser), 50) << "the laser draws meanwhile";
    clock.Advance(5000);
    DrawInto(target, "controller-model-endless-5s", {right});
    EXPECT_EQ(right->ModelLookups, 2) << "asked again each frame";
    clock.Advance(5001);
    DrawInto(target, "controller-model-endless-10s", {right});
    DrawInto(target, "controller-model-endless-later", {right});
    EXPECT_EQ(right->ModelLookups, 3) << "given up";
    const std::string line = "Unable to load render model " + model + " - VRRenderModelError_Loading";
    int lines = 0;
    // Counts exact matches, so other messages don't disturb the result while a line repeated on
    // each frame would.
    for (const std::string& message : log.Messages()) lines += message == line ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_GT(Count(target, IsLaser), 50);
    EXPECT_EQ(Count(target, IsChecker), 0);
}

class BrokenModel : public ControllerDrawing {
protected:
    void SetUp() override {
        extraScript = "fault model " + model + " error 301\n";
        ControllerDrawing::SetUp();
    }
};

TEST_F(BrokenModel, AFailedNameLogsOnceAndIsTriedAgainOnlyUnderAnotherName) {
    testsupport::LogCapture log;
    PanelTarget target;
    // Three frames, but one lookup: an error is final for the name, unlike "loading", which is
    // asked again.
    for (int frame = 0; frame < 3; ++frame) DrawInto(target, "controller-model-broken", {right});
    EXPECT_FALSE(right->HasRenderModel());
    EXPECT_EQ(right->ModelLookups, 1);
    const std::string line = "Unable to load render model " + model + " - VRRenderModelError_InvalidModel";
    int lines = 0;
    for (const std::string& message : log.Messages()) lines += message == line ? 1 : 0;
    EXPECT_EQ(lines, 1);
    // The fault belongs to the old name only. A changed name makes the controller look again,
    // which raises the count to 2, and this time the model loads.
    vr::sim::Control().SetModelName(kRight, FreshModelName());
    DrawInto(target, "controller-model-renamed", {right});
    EXPECT_EQ(right->ModelLookups, 2);
    EXPECT_TRUE(right->HasRenderModel());
}

class ModelWithoutTexture : public ControllerDrawing {
protected:
    void SetUp() override {
        // The model itself loads and only its texture fails, so the code is left holding a runtime
        // model that it must give back.
        extraScript = "fault model " + model + " texture-error\n";
        ControllerDrawing::SetUp();
    }
};

TEST_F(ModelWithoutTexture, ATextureThatFailsLogsOnceDrawsNoModelAndTheLaserStillDraws) {
    testsupport::LogCapture log;
    FacingRight();
    Buttons(kRight, 0, kPad);
    Pass();
    PanelTarget target;
    // The failure has to be remembered over the three frames; otherwise the lookup count and the
    // log would grow with each of them.
    for (int frame = 0; frame < 3; ++frame) DrawInto(target, "controller-model-no-texture", {right});
    EXPECT_FALSE(right->HasRenderModel());
    EXPECT_EQ(right->ModelLookups, 1) << "not asked again under the same name";
    EXPECT_EQ(Count(target, IsChecker), 0) << "no model drawn";
    EXPECT_GT(Count(target, IsLaser), 50) << "the pointer still works";
    const std::string line = "Unable to load render texture id:2 for render model " + model;
    int lines = 0;
    for (const std::string& message : log.Messages()) lines += message == line ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(vr::sim::Control().Records().liveRenderModels, 0) << "the runtime's model is given back";
    EXPECT_EQ(vr::sim::Control().Records().liveTextures, 0);
}

class NoRenderModels : public ControllerDrawing {
protected:
    void SetUp() override {
        // Takes away the whole render model interface, not just one model, so drawing has to cope
        // without anything to ask.
        extraScript = "fault no-render-models\n";
        ControllerDrawing::SetUp();
    }
};

TEST_F(NoRenderModels, WithoutTheInterfaceTheLaserStillDraws) {
    FacingRight();
    Buttons(kRight, 0, kPad);
    Pass();
    PanelTarget target;
    DrawInto(target, "controller-no-render-models", {right});
    EXPECT_FALSE(right->HasRenderModel());
    EXPECT_EQ(Count(target, IsChecker), 0);
    EXPECT_GT(Count(target, IsLaser), 50);
}

class BaseStation : public ControllerDrawing {
protected:
    void SetUp() override {
        // The base station stands at the origin with the same model as the hands. If it were
        // drawn, its checker would be in the middle of the picture.
        extraScript = "device 4 base model " + model + "\npose 0 4 0 0 0 0 0 0\n";
        ControllerDrawing::SetUp();
    }
};

TEST_F(BaseStation, BaseStationsAndTheTrackingDeviceLoadTheirModelButAreNotDrawn) {
    // The control for a device index has to be created before it can be fetched.
    document->EnsureDeviceControl(4);
    const std::shared_ptr<Controller3D> base = document->GetDeviceControl(4);
    ASSERT_TRUE(base);
    PanelTarget target;
    DrawInto(target, "controller-base-station", {base});
    EXPECT_TRUE(base->HasRenderModel());
    EXPECT_EQ(Count(target, IsChecker), 0);
    // Each of the two indices in turn names the right controller, which hides its model although
    // it is loaded. Both are global, so each goes back to -1, no device, before the next round.
    for (std::atomic<std::uint32_t>* chosen : {&TrackerDeviceIndex, &CameraDeviceIndex}) {
        *chosen = kRight;
        PanelTarget again;
        DrawInto(again, "controller-tracking-device", {right});
        EXPECT_TRUE(right->HasRenderModel());
        EXPECT_EQ(Count(again, IsChecker), 0);
        *chosen = std::uint32_t(-1);
    }
    // The same controller shows again once neither index names it, so the index was what hid it
    // and not a missing model.
    PanelTarget plain;
    DrawInto(plain, "controller-plain", {right});
    EXPECT_GT(Count(plain, IsChecker), 100);
}

TEST_F(ControllerDrawing, WithAvatarsOffTheLaserAndTheMessageStillDraw) {
    ShowControllerAvatars = false;
    FacingRight();
    Buttons(kRight, kPad, kPad);
    right->ShowMessage("Avatars off");
    Pass();
    PanelTarget target;
    DrawInto(target, "controller-avatars-off", {right});
    EXPECT_EQ(Count(target, IsChecker), 0);
    // The laser starts at the centre and runs right, so it is looked for in a narrow band from
    // column 280 on, and columns 0 to 189 must stay free of it.
    EXPECT_GT(Count(target, IsLaser, 280, 190, 400, 210), 50);
    EXPECT_EQ(Count(target, IsLaser, 0, 0, 190, 400), 0) << "nothing behind the controller";
    // Facing the viewer, the label's face shows.
    vr::sim::Control().SetPose(kRight, PoseAt(0.0f, 0.0f, 0.0f));
    Pass();
    PanelTarget facing;
    DrawInto(facing, "controller-avatars-off-message", {right});
    EXPECT_GT(Count(facing, IsWhite), 20);
    EXPECT_EQ(Count(facing, IsChecker), 0);
}

TEST_F(ControllerDrawing, TheMessageShowsForFourSeconds) {
    right->ShowMessage("Hello");
    PanelTarget shown;
    // One millisecond before the limit the label still shows; the next one makes 4000, and the
    // label is gone. The limit itself no longer counts as shown.
    clock.Advance(3999);
    DrawInto(shown, "controller-message-3999", {right});
    EXPECT_GT(Count(shown, IsWhite), 20);
    EXPECT_GT(Count(shown, IsWhite, 0, 200, 400, 400), Count(shown, IsWhite, 0, 0, 400, 200)) << "above";
    PanelTarget gone;
    clock.Advance(1);
    DrawInto(gone, "controller-message-4000", {right});
    EXPECT_EQ(Count(gone, IsWhite), 0);
}

TEST_F(ControllerDrawing, TheClipSphereShowsOnlyWithARadiusAboveAThousandth) {
    right->Tool = ToolClipSphere;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipSphereActive = true; });
    // No distance puts the sphere's centre on the controller, which stands at the middle of the
    // picture, so its edge can be measured from column 200.
    ClipSphereDistance = 0.0f;
    Buttons(kRight, kPad, kPad);
    Pass();
    struct Case {
        float radius;
        bool shown;
    };
    // 0.001 is the limit itself and must not show. A radius setting of 100 draws a sphere of 0.15
    // m; at 1 mm per pixel its left edge is near column 200 - 150 = 50, inside the band from 46 to
    // 56 checked below.
    for (const Case& c : {Case{0.001f, false}, Case{100.0f, true}}) {
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.ClipSphereRadius = c.radius; });
        PanelTarget target;
        DrawInto(target, "controller-clip-sphere-" + std::to_string(int(c.radius)), {right});
        const int pink = Count(target, IsPink);
        if (!c.shown) {
            EXPECT_EQ(pink, 0);
            // Without a sphere there is no edge to look for, so the remaining checks are skipped.
            continue;
        }
        EXPECT_GT(pink, 100);
        EXPECT_GT(Count(target, IsPink, 46, 190, 56, 210), 0) << "0.15 m to the left";
        EXPECT_EQ(Count(target, IsPink, 0, 0, 46, 400), 0) << "not beyond 0.15 m";
    }
}

TEST_F(ControllerDrawing, ANearPlaneOnlyTouchedShowsTheLaser) {
    FacingRight();
    right->Tool = ToolNearPlane;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.UseNearPlane = true; });
    // The pad is touched but not pressed, so the near plane tool is only being aimed and the laser
    // has to show where.
    Buttons(kRight, 0, kPad);
    Pass();
    PanelTarget target;
    DrawInto(target, "controller-near-plane-touched", {right});
    EXPECT_GT(Count(target, IsLaser, 280, 190, 400, 210), 50);
}

TEST_F(ControllerDrawing, NothingOfTheToolsShowsWhileTheMenuIsOpen) {
    FacingRight();
    // The touch and the message would each put something in the picture, laser pixels and white
    // text, so finding neither is due to the open menu.
    Buttons(kRight, 0, kPad);
    Pass();
    right->ShowMessage("Hidden");
    right->MenuOpen = true;
    // A menu without items: its disc has no white title or label.
    SetVRMenuList(VRMenuRole::Right, {});
    PanelTarget target;
    DrawInto(target, "controller-menu-open", {right});
    // The menu lists are shared by the process, so the empty one is replaced before the checks.
    ResetVRMenuLists();
    EXPECT_EQ(Count(target, IsLaser), 0);
    EXPECT_EQ(Count(target, IsWhite), 0);
    EXPECT_GT(Count(target, IsChecker), 100) << "the model still draws";
}

}  // namespace
