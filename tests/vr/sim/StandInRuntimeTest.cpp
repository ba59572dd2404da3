// The headset stand-in as the program sees it through the runtime's calls:
// availability, poses over time, buttons, links, pacing, faults, render
// models and what it records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/time/Clock.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

using namespace vr;

namespace {

// Each mask is a single bit, so the tests OR masks together and compare whole button words, which
// also catches a bit that should not be set.
const std::uint64_t kPad = ButtonMaskFromId(k_EButton_SteamVR_Touchpad);
const std::uint64_t kTrigger = ButtonMaskFromId(k_EButton_SteamVR_Trigger);
const std::uint64_t kMenu = ButtonMaskFromId(k_EButton_ApplicationMenu);
const std::uint64_t kGrip = ButtonMaskFromId(k_EButton_Grip);

// The runtime and sim::Control() outlive a single test, so the fixture clears both around each
// one. A test then chooses its script through the environment variable or through Control().Load.
class StandIn : public testing::Test {
protected:
    // Clearing the variable here rather than in TearDown also covers a value inherited from the
    // shell that started the tests.
    void SetUp() override {
        unsetenv("VELKORA_VR_SIM");
        sim::Control().Reset();
    }
    // The runtime shuts down before the control drops its script. This also runs after tests that
    // never initialised or that already called VR_Shutdown.
    void TearDown() override {
        VR_Shutdown();
        sim::Control().Reset();
    }

    // Loads the script directly, without the variable, and starts the runtime on it. The checks
    // are EXPECTs, so a failed start still returns what VR_Init gave; a test that must stop on
    // null adds its own ASSERT_NE.
    IVRSystem* Init(const std::string& script) {
        EXPECT_TRUE(sim::Control().Load(script));
        EVRInitError error = VRInitError_None;
        IVRSystem* system = VR_Init(&error, VRApplication_Scene);
        EXPECT_EQ(error, VRInitError_None);
        return system;
    }

    // Pose and buttons come from one call and so belong to the same moment. A call also counts as
    // a read of the buttons: a short press since the previous read shows up in it, so an extra
    // Poll can change what the next one returns.
    static std::pair<TrackedDevicePose_t, VRControllerState_t> Poll(IVRSystem* system, TrackedDeviceIndex_t device) {
        TrackedDevicePose_t pose{};
        VRControllerState_t state{};
        system->GetControllerStateWithPose(TrackingUniverseSeated, device, &state, sizeof(state), &pose);
        return {pose, state};
    }
};

}  // namespace

TEST_F(StandIn, WithoutTheVariableThereIsNoRuntimeAndNoHeadset) {
    EXPECT_FALSE(VR_IsRuntimeInstalled());
    EXPECT_FALSE(VR_IsHmdPresent());
    // The error starts as None, so the expected code can only have been written by VR_Init.
    EVRInitError error = VRInitError_None;
    EXPECT_EQ(VR_Init(&error, VRApplication_Scene), nullptr);
    EXPECT_EQ(error, VRInitError_Init_InstallationNotFound);
    EXPECT_EQ(VRSystem(), nullptr);
    EXPECT_EQ(VRCompositor(), nullptr);
    EXPECT_EQ(VRRenderModels(), nullptr);
}

TEST_F(StandIn, TheVariableDefaultGivesAHeadsetAndTwoControllers) {
    setenv("VELKORA_VR_SIM", "default", 1);
    EXPECT_TRUE(VR_IsRuntimeInstalled());
    EXPECT_TRUE(VR_IsHmdPresent());
    EXPECT_EQ(VRSystem(), nullptr) << "null until initialised";
    // Starting from a failure code proves that a successful start writes None and does not merely
    // leave the variable alone.
    EVRInitError error = VRInitError_Init_HmdNotFound;
    IVRSystem* system = VR_Init(&error, VRApplication_Scene);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(error, VRInitError_None);
    EXPECT_EQ(VRSystem(), system);
    EXPECT_NE(VRCompositor(), nullptr);
    EXPECT_NE(VRRenderModels(), nullptr);
    EXPECT_EQ(system->GetTrackedDeviceIndexForControllerRole(TrackedControllerRole_LeftHand), 1u);
    EXPECT_EQ(system->GetTrackedDeviceIndexForControllerRole(TrackedControllerRole_RightHand), 2u);
    // Device 2 is the right hand. The matrix has three rows and four columns with the translation
    // in column 3, so m[1][3] is the height and m[2][3] the depth, negative being forward.
    const auto [pose, state] = Poll(system, 2);
    EXPECT_EQ(pose.eTrackingResult, TrackingResult_Running_OK);
    EXPECT_FLOAT_EQ(pose.mDeviceToAbsoluteTracking.m[1][3], -0.3f);
    EXPECT_FLOAT_EQ(pose.mDeviceToAbsoluteTracking.m[2][3], -0.4f);
    EXPECT_EQ(state.ulButtonPressed | state.ulButtonTouched, 0u);
    VR_Shutdown();
    EXPECT_EQ(VRSystem(), nullptr);
}

TEST_F(StandIn, ABadScriptFileIsLoggedWithItsLineAndLeavesTheRuntimeOff) {
    const std::filesystem::path path = std::filesystem::absolute("bad-stand-in-script.txt");
    std::ofstream(path) << "device 0 hmd\n# comment\nwobble 3\n";
    setenv("VELKORA_VR_SIM", path.c_str(), 1);
    // The capture has to exist before the next call, because asking whether a runtime is installed
    // is what reads the script and logs the error.
    testsupport::LogCapture log;
    EXPECT_FALSE(VR_IsRuntimeInstalled());
    EXPECT_TRUE(log.HasMessage("VR stand-in script " + path.string() + " line 3: unknown command wobble"));
    std::filesystem::remove(path);
}

TEST_F(StandIn, APoseBetweenKeyframesIsInterpolatedAndHeldOutsideThem) {
    ManualClock clock(1000);
    IVRSystem* system = Init(
        "device 0 hmd\n"
        "pose 100 0 0 0 0 0 0 0\n"
        "pose 1100 0 1 2 -3 90 0 0\n");
    ASSERT_NE(system, nullptr);
    struct Moment {
        double time, x, y, z, yawDegrees;
    };
    // The keyframes at 100 and 1100 lie 1000 ms apart. Time 600 is halfway, giving x 0.5 and yaw
    // 45; time 850 is three quarters, giving 0.75 and 67.5. Time 0 holds the first pose and 5000
    // the last.
    for (const Moment& moment : {Moment{0, 0, 0, 0, 0}, Moment{600, 0.5, 1, -1.5, 45}, Moment{850, 0.75, 1.5, -2.25, 67.5},
                                 Moment{5000, 1, 2, -3, 90}}) {
        clock.Set(1000 + moment.time);
        const HmdMatrix34_t m = Poll(system, 0).first.mDeviceToAbsoluteTracking;
        const double yaw = moment.yawDegrees * 3.141592653589793 / 180;
        EXPECT_NEAR(m.m[0][3], moment.x, 1e-6) << moment.time;
        EXPECT_NEAR(m.m[1][3], moment.y, 1e-6) << moment.time;
        EXPECT_NEAR(m.m[2][3], moment.z, 1e-6) << moment.time;
        // A turn about y: x goes to -z, z to x (row-major, column 0 is x's image).
        EXPECT_NEAR(m.m[0][0], std::cos(yaw), 1e-6) << moment.time;
        EXPECT_NEAR(m.m[0][2], std::sin(yaw), 1e-6) << moment.time;
        EXPECT_NEAR(m.m[2][0], -std::sin(yaw), 1e-6) << moment.time;
        EXPECT_NEAR(m.m[1][1], 1, 1e-6) << moment.time;
    }
}

TEST_F(StandIn, RotationsComposeYawThenPitchThenRoll) {
    ManualClock clock;
    // The last three numbers are yaw, pitch and roll. Quarter turns do not commute: the opposite
    // order, Rx(90) Ry(90), would send y to z and leave m[0][1] at 0.
    IVRSystem* system = Init("device 0 hmd\npose 0 0 0 0 0 90 90 0\n");
    const HmdMatrix34_t m = Poll(system, 0).first.mDeviceToAbsoluteTracking;
    // R = Ry(90) Rx(90): y goes to Ry(z) = x, z to Ry(-y) = -y, x to Ry(x) = -z.
    EXPECT_NEAR(m.m[0][1], 1, 1e-6);
    EXPECT_NEAR(m.m[1][2], -1, 1e-6);
    EXPECT_NEAR(m.m[2][0], -1, 1e-6);
}

TEST_F(StandIn, AButtonTimelineReadsBackAtEachMoment) {
    ManualClock clock;
    IVRSystem* system = Init(
        "device 0 hmd\n"
        "device 1 controller right\n"
        "touch 50 1 pad\n"
        "pad 60 1 0.5 -0.5\n"
        "press 100 1 trigger\n"
        "press 100 1 menu\n"
        "release 200 1 trigger\n"
        "untouch 300 1 pad\n"
        "press 300 1 grip\n");
    struct Moment {
        double time;
        std::uint64_t pressed, touched;
        float padX;
    };
    // An event counts from exactly its own time, as the rows for 100 and 300 show. At 55 the pad
    // is touched but has no position yet, since that comes at 60. The position stays at 0.5 after
    // the untouch at 300, and menu stays pressed because nothing releases it.
    for (const Moment& moment : {Moment{0, 0, 0, 0}, Moment{55, 0, kPad, 0}, Moment{100, kTrigger | kMenu, kPad, 0.5f},
                                 Moment{250, kMenu, kPad, 0.5f}, Moment{300, kMenu | kGrip, 0, 0.5f}}) {
        clock.Set(moment.time);
        const VRControllerState_t state = Poll(system, 1).second;
        EXPECT_EQ(state.ulButtonPressed, moment.pressed) << moment.time;
        EXPECT_EQ(state.ulButtonTouched, moment.touched) << moment.time;
        EXPECT_EQ(state.rAxis[0].x, moment.padX) << moment.time;
    }
    // This steps back from 300 to a moment between the trigger's press at 100 and its release at
    // 200.
    clock.Set(150);
    EXPECT_EQ(Poll(system, 1).second.rAxis[1].x, 1.0f) << "the trigger axis follows the trigger";
}

// A reader that polls slower than a press lasts (a sanitizer build's input
// pass) still sees it, once; a press before the first read is history.
TEST_F(StandIn, APressShorterThanTheGapBetweenTwoReadsIsSeenByTheNextReadOnly) {
    ManualClock clock;
    IVRSystem* system = Init(
        "device 0 hmd\n"
        "device 1 controller right\n"
        "press 10 1 menu\nrelease 20 1 menu\n"
        "press 100 1 trigger\nrelease 130 1 trigger\n"
        "press 300 1 grip\nrelease 310 1 grip\n");
    // The read at 50 comes after the menu press has ended and has no earlier read to measure from,
    // so it reports nothing. The read at 500 covers everything since 50 and reports trigger and
    // grip together, though both were released long before. The reads at 600 and 700 find nothing
    // new.
    for (const auto& [time, pressed] : {std::pair{50.0, std::uint64_t(0)}, std::pair{500.0, kTrigger | kGrip},
                                        std::pair{600.0, std::uint64_t(0)}, std::pair{700.0, std::uint64_t(0)}}) {
        clock.Set(time);
        EXPECT_EQ(Poll(system, 1).second.ulButtonPressed, pressed) << time;
    }
}

TEST_F(StandIn, LinksChangeConnectionAndTrackingResult) {
    ManualClock clock;
    // Device 4 has a connect event at 100 and therefore starts disconnected, while device 3 has
    // none and is connected from the beginning.
    IVRSystem* system = Init(
        "device 0 hmd\ndevice 3 tracker\n"
        "device 4 controller\nconnect 100 4\n"
        "lost 200 3\nfound 300 3\ndisconnect 400 3\n"
        "fault nan-pose 500 4\n");
    struct Moment {
        double time;
        TrackedDeviceIndex_t device;
        ETrackingResult result;
        bool valid, connected;
    };
    // A lost device stays connected without a valid pose, whereas a disconnected one loses both
    // flags. Index 9 is never declared and reads just like a disconnected device.
    for (const Moment& moment :
         {Moment{0, 3, TrackingResult_Running_OK, true, true}, Moment{0, 4, TrackingResult_Uninitialized, false, false},
          Moment{100, 4, TrackingResult_Running_OK, true, true},
          Moment{250, 3, TrackingResult_Calibrating_OutOfRange, false, true},
          Moment{300, 3, TrackingResult_Running_OK, true, true},
          Moment{400, 3, TrackingResult_Uninitialized, false, false},
          Moment{0, 9, TrackingResult_Uninitialized, false, false}}) {
        clock.Set(moment.time);
        const TrackedDevicePose_t pose = Poll(system, moment.device).first;
        EXPECT_EQ(pose.eTrackingResult, moment.result) << moment.time << " device " << moment.device;
        EXPECT_EQ(pose.bPoseIsValid, moment.valid) << moment.time << " device " << moment.device;
        EXPECT_EQ(pose.bDeviceIsConnected, moment.connected) << moment.time << " device " << moment.device;
    }
    // At 600 the fault from 500 is active. The pose still claims to be valid while its matrix
    // holds NaN, so code that reads poses cannot rely on bPoseIsValid alone to get finite numbers.
    clock.Set(600);
    const TrackedDevicePose_t nan = Poll(system, 4).first;
    EXPECT_TRUE(nan.bPoseIsValid);
    EXPECT_TRUE(std::isnan(nan.mDeviceToAbsoluteTracking.m[0][3]));
}

TEST_F(StandIn, WaitGetPosesAtNinetyHertzReturnsAFrameApart) {
    // There is no ManualClock here because the test measures real waiting in WaitGetPoses.
    IVRSystem* system = Init("device 0 hmd\npacing 90\n");
    ASSERT_NE(system, nullptr);
    TrackedDevicePose_t poses[k_unMaxTrackedDeviceCount];
    std::vector<double> returns;
    for (int frame = 0; frame < 12; ++frame) {
        VRCompositor()->WaitGetPoses(poses, k_unMaxTrackedDeviceCount, nullptr, 0);
        returns.push_back(MonotonicMilliseconds());
    }
    // Twelve returns give eleven gaps. The first frame has no gap of its own, so whatever it took
    // to start is not measured.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < returns.size(); ++i) gaps.push_back(returns[i] - returns[i - 1]);
    // A period at 90 Hz is about 11.11 ms, so 11.0 leaves a little room for rounding. There is no
    // upper limit for a single gap, because a busy machine may wake the thread late.
    for (const double gap : gaps) EXPECT_GE(gap, 11.0) << "no frame comes early";
    // The median, index 5 of eleven, is compared instead of the mean, since one long stall would
    // shift the mean. This call reorders the gaps, so they are no longer in frame order
    // afterwards.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 1000.0 / 90, 2.0);
    EXPECT_EQ(sim::Control().Records().frames, 12u);
}

TEST_F(StandIn, ImmediatePacingDoesNotWaitOnAStoppedClock) {
    // This clock moves only when told to, so any wait for a later frame time would hang the test
    // here.
    ManualClock clock;
    IVRSystem* system = Init("device 0 hmd\npacing immediate\npose 0 0 0 1.5 0 0 0 0\n");
    ASSERT_NE(system, nullptr);
    TrackedDevicePose_t poses[k_unMaxTrackedDeviceCount]{};
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(VRCompositor()->WaitGetPoses(poses, k_unMaxTrackedDeviceCount, nullptr, 0), VRCompositorError_None);
    // Slot numbers are device indices: slot 0 is the headset, and slot 1 has no device and stays
    // invalid.
    EXPECT_TRUE(poses[0].bPoseIsValid);
    EXPECT_FLOAT_EQ(poses[0].mDeviceToAbsoluteTracking.m[1][3], 1.5f);
    EXPECT_FALSE(poses[1].bPoseIsValid);
}

TEST_F(StandIn, TheFrameTimeRemainingCountsDownToTheNextPacedFrame) {
    struct Case {
        const char* pacing;
        float afterTheFirstFrame, quarterLater;
    };
    // Pacing is in hertz and the remaining time in seconds. At 4 Hz a period is 0.25 s, used up
    // after 250 ms; at 2 Hz it is 0.5 s with 0.25 s left. Immediate pacing has no next frame to
    // count down to.
    for (const Case& c : {Case{"pacing 4\n", 0.25f, 0.0f}, Case{"pacing 2\n", 0.5f, 0.25f},
                          Case{"pacing immediate\n", 0.0f, 0.0f}}) {
        ManualClock clock;
        ASSERT_NE(Init(std::string("device 0 hmd\n") + c.pacing), nullptr) << c.pacing;
        EXPECT_EQ(VRCompositor()->GetFrameTimeRemaining(), 0.0f) << c.pacing << ": the first frame is due at once";
        TrackedDevicePose_t poses[k_unMaxTrackedDeviceCount]{};
        // The first frame is due at once, so this returns even though the clock stands still. It
        // also sets when the next frame is due, which the countdown below measures.
        VRCompositor()->WaitGetPoses(poses, k_unMaxTrackedDeviceCount, nullptr, 0);
        EXPECT_NEAR(VRCompositor()->GetFrameTimeRemaining(), c.afterTheFirstFrame, 1e-6) << c.pacing;
        clock.Advance(250);
        EXPECT_NEAR(VRCompositor()->GetFrameTimeRemaining(), c.quarterLater, 1e-6) << c.pacing;
        // Each case needs a fresh start, or the next one would inherit the frame schedule of this
        // one. The shutdown comes while this turn's clock still exists.
        VR_Shutdown();
        sim::Control().Reset();
    }
}

TEST_F(StandIn, EyesAreAPerspectiveAndHalfTheIpdApart) {
    IVRSystem* system = Init("device 0 hmd\nsize 800 600\nfov 90\nipd 0.07\n");
    std::uint32_t width = 0, height = 0;
    system->GetRecommendedRenderTargetSize(&width, &height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    const HmdMatrix44_t p = system->GetProjectionMatrix(Eye_Left, 0.5f, 10.0f);
    // The field of view is vertical: 90 degrees gives 1 / tan(45) = 1 in m[1][1]. The horizontal
    // scale is that times height over width, 600 / 800 = 0.75.
    EXPECT_NEAR(p.m[1][1], 1.0, 1e-6);
    EXPECT_NEAR(p.m[0][0], 0.75, 1e-6);
    EXPECT_EQ(p.m[3][2], -1.0f);
    // Depth -1 at the near plane, +1 at the far plane.
    auto depth = [&](float z) { return (p.m[2][2] * z + p.m[2][3]) / (p.m[3][2] * z); };
    // The depth range is OpenGL's -1 to 1. With near 0.5 and far 10, m[2][2] is about -1.105 and
    // m[2][3] about -1.053, so z = -0.5 gives (0.553 - 1.053) / 0.5 = -1.
    EXPECT_NEAR(depth(-0.5f), -1, 1e-5);
    EXPECT_NEAR(depth(-10.0f), 1, 1e-5);
    // Each eye sits half of 0.07 from the middle of the head, the left one on the negative x side.
    EXPECT_NEAR(system->GetEyeToHeadTransform(Eye_Left).m[0][3], -0.035, 1e-7);
    EXPECT_NEAR(system->GetEyeToHeadTransform(Eye_Right).m[0][3], 0.035, 1e-7);
}

TEST_F(StandIn, InitFaultIsReportedAndLeavesTheAccessorsNull) {
    // The script itself is valid, so Load succeeds and the failure appears only in VR_Init. The
    // Init helper cannot be used because it expects a start without error.
    EXPECT_TRUE(sim::Control().Load("device 0 hmd\nfault init 105\n"));
    EVRInitError error = VRInitError_None;
    EXPECT_EQ(VR_Init(&error, VRApplication_Scene), nullptr);
    EXPECT_EQ(error, VRInitError_Init_InterfaceNotFound);
    EXPECT_STREQ(VR_GetVRInitErrorAsEnglishDescription(error), "Interface Not Found (105)");
    EXPECT_EQ(VRSystem(), nullptr);
}

TEST_F(StandIn, AScriptWithoutHeadsetHasRuntimeButNoHeadset) {
    // Any loaded script counts as an installed runtime, but only a device of class hmd counts as a
    // headset.
    EXPECT_TRUE(sim::Control().Load("device 1 controller\n"));
    EXPECT_TRUE(VR_IsRuntimeInstalled());
    EXPECT_FALSE(VR_IsHmdPresent());
}

TEST_F(StandIn, MissingInterfacesAndQuitNullTheAccessors) {
    ManualClock clock;
    // The missing interfaces do not fail the start: VR_Init still returns a system, and only their
    // own accessors answer null.
    ASSERT_NE(Init("device 0 hmd\nfault no-compositor\nfault no-render-models\nquit 6000\n"), nullptr);
    EXPECT_NE(VRSystem(), nullptr);
    EXPECT_EQ(VRCompositor(), nullptr);
    EXPECT_EQ(VRRenderModels(), nullptr);
    // The quit takes effect at exactly 6000, without a call to VR_Shutdown, so a caller that keeps
    // running has to expect VRSystem() to turn null between two frames.
    clock.Set(5999);
    EXPECT_NE(VRSystem(), nullptr);
    clock.Set(6000);
    EXPECT_EQ(VRSystem(), nullptr);
}

TEST_F(StandIn, RenderModelsAreCheckeredBoxes) {
    ManualClock clock;
    IVRSystem* system = Init("device 0 hmd\ndevice 1 controller\ndevice 2 base model tower\n");
    char name[64] = {};
    // A null buffer of size 0 asks for the space needed: 19 characters plus the terminating zero
    // make 20. The call with a buffer returns the same count.
    EXPECT_EQ(system->GetStringTrackedDeviceProperty(1, Prop_RenderModelName_String, nullptr, 0), 20u);
    EXPECT_EQ(system->GetStringTrackedDeviceProperty(1, Prop_RenderModelName_String, name, sizeof(name)), 20u);
    EXPECT_STREQ(name, "stand-in-controller");
    system->GetStringTrackedDeviceProperty(2, Prop_RenderModelName_String, name, sizeof(name));
    EXPECT_STREQ(name, "tower");
    // The axis type properties are numbered consecutively, so adding 1 to the one for axis 0 asks
    // about axis 1, the same axis that rAxis[1] reports.
    EXPECT_EQ(system->GetInt32TrackedDeviceProperty(1, ETrackedDeviceProperty(Prop_Axis0Type_Int32 + 1)),
              k_eControllerAxis_Trigger);

    IVRRenderModels* models = VRRenderModels();
    RenderModel_t* model = nullptr;
    ASSERT_EQ(models->LoadRenderModel_Async("tower", &model), VRRenderModelError_None);
    ASSERT_NE(model, nullptr);
    // A box has six faces of two triangles each.
    EXPECT_EQ(model->unTriangleCount, 12u);
    // The bounds start inverted, low at 1 and high at -1, so the first vertex of a box this small
    // replaces both.
    float low[3] = {1, 1, 1}, high[3] = {-1, -1, -1};
    for (std::uint32_t i = 0; i < model->unVertexCount; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], model->rVertexData[i].vPosition.v[axis]);
            high[axis] = std::max(high[axis], model->rVertexData[i].vPosition.v[axis]);
        }
    }
    EXPECT_NEAR(high[0] - low[0], 0.04, 1e-6);
    EXPECT_NEAR(high[1] - low[1], 0.03, 1e-6);
    EXPECT_NEAR(high[2] - low[2], 0.15, 1e-6);
    // Three indices per triangle make 36, and each must name an existing vertex or drawing would
    // read past the vertex array.
    for (std::uint32_t i = 0; i < model->unTriangleCount * 3; ++i) EXPECT_LT(model->rIndexData[i], model->unVertexCount);

    RenderModel_TextureMap_t* texture = nullptr;
    ASSERT_EQ(models->LoadTexture_Async(model->diffuseTextureId, &texture), VRRenderModelError_None);
    EXPECT_EQ(texture->unWidth, 64);
    EXPECT_EQ(texture->unHeight, 64);
    // Rows are 64 texels of four bytes. Texel (8, 0) starts at byte 32 and texel (8, 8) at (8 * 64
    // + 8) * 4 = 2080.
    auto texel = [&](int x, int y) {
        const std::uint8_t* t = texture->rubTextureMapData + (y * 64 + x) * 4;
        return std::vector<int>{t[0], t[1], t[2], t[3]};
    };
    EXPECT_EQ(texel(0, 0), (std::vector<int>{255, 0, 255, 255}));
    // Moving eight texels along one axis changes the colour, and moving eight along both changes
    // it back, as on a checkerboard.
    EXPECT_EQ(texel(8, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(texel(8, 8), (std::vector<int>{255, 0, 255, 255}));
    // The live counts rise with a load and fall with a free, so a renderer that forgets to free
    // leaves them above zero.
    EXPECT_EQ(sim::Control().Records().liveRenderModels, 1);
    models->FreeTexture(texture);
    models->FreeRenderModel(model);
    EXPECT_EQ(sim::Control().Records().liveRenderModels, 0);
    EXPECT_EQ(sim::Control().Records().liveTextures, 0);
    EXPECT_EQ(models->LoadRenderModel_Async("no-such-model", &model), VRRenderModelError_InvalidModel);
}

TEST_F(StandIn, ModelFaultsAnswerAsScripted) {
    ManualClock clock;
    Init("device 0 hmd\ndevice 1 controller model slow\ndevice 2 controller model broken\n"
         "fault model slow loading 3\nfault model broken error 301\n");
    IVRRenderModels* models = VRRenderModels();
    RenderModel_t* model = nullptr;
    // The scripted 3 is the number of calls that answer Loading; the fourth call delivers the
    // model. Callers are meant to ask again and not treat Loading as a failure.
    for (int call = 0; call < 3; ++call) EXPECT_EQ(models->LoadRenderModel_Async("slow", &model), VRRenderModelError_Loading);
    EXPECT_EQ(models->LoadRenderModel_Async("slow", &model), VRRenderModelError_None);
    models->FreeRenderModel(model);
    EXPECT_EQ(models->LoadRenderModel_Async("broken", &model), VRRenderModelError_InvalidModel);
    EXPECT_STREQ(models->GetRenderModelErrorNameFromEnum(VRRenderModelError_InvalidModel),
                 "VRRenderModelError_InvalidModel");
}

TEST_F(StandIn, DirectSettingsReplaceTheScriptAndCallsAreRecorded) {
    ManualClock clock;
    IVRSystem* system = Init(std::string("device 0 hmd\ndevice 1 controller left\n"));
    HmdMatrix34_t pose{};
    // An identity rotation with x at 7, a place the script never gives the device.
    pose.m[0][0] = pose.m[1][1] = pose.m[2][2] = 1;
    pose.m[0][3] = 7;
    sim::Control().SetPose(1, pose);
    // The arguments after the device are the pressed mask, the touched mask and the pad's x and y,
    // so 0.5 comes back as rAxis[0].y.
    sim::Control().SetButtons(1, 0, kPad, 0.25f, 0.5f);
    const auto [polled, state] = Poll(system, 1);
    EXPECT_EQ(polled.mDeviceToAbsoluteTracking.m[0][3], 7);
    EXPECT_EQ(state.ulButtonTouched, kPad);
    EXPECT_EQ(state.rAxis[0].y, 0.5f);
    sim::Control().SetTrackingResult(1, TrackingResult_Calibrating_OutOfRange, false);
    EXPECT_FALSE(Poll(system, 1).first.bPoseIsValid);

    system->TriggerHapticPulse(1, 0, 1000);
    system->ResetSeatedZeroPose();
    VRCompositor()->SetTrackingSpace(TrackingUniverseSeated);
    // This is a copy of the records, so it must be taken after the calls it is meant to show.
    const sim::StandInRecords records = sim::Control().Records();
    ASSERT_EQ(records.hapticPulses.size(), 1u);
    EXPECT_EQ(records.hapticPulses[0].microseconds, 1000);
    EXPECT_EQ(records.zeroPoseResets, 1);
    EXPECT_EQ(records.trackingSpaces, std::vector<ETrackingUniverseOrigin>{TrackingUniverseSeated});
}

TEST_F(StandIn, ADueDumpWritesBothEyesOfOneFrameTopRowFirst) {
    // The window supplies the OpenGL context that the texture calls below and the reading back of
    // the eyes need.
    testsupport::TestWindow();
    const std::filesystem::path folder = std::filesystem::absolute("stand-in-dump");
    // Files left by an earlier run would show up in the directory listing further down.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The folder is set before the runtime starts. SetUp does not clear this variable, so the test
    // unsets it itself once the frames are done.
    setenv("VELKORA_VR_SIM_DUMP", folder.c_str(), 1);
    ManualClock clock;
    Init("device 0 hmd\npacing immediate\ndump 3000\n");

    // A 2 x 2 texture per eye: bottom row red, top row blue (left) or green (right).
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const std::uint8_t left[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::uint8_t right[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    for (int eye = 0; eye < 2; ++eye) {
        glBindTexture(GL_TEXTURE_2D, textures[eye]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, eye == 0 ? left : right);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    testsupport::LogCapture log;
    // One frame in the order the compositor expects: wait for poses, then submit the left and the
    // right eye. For OpenGL the handle is the texture's name cast to a pointer, not an address.
    auto frame = [&] {
        TrackedDevicePose_t poses[k_unMaxTrackedDeviceCount];
        VRCompositor()->WaitGetPoses(poses, k_unMaxTrackedDeviceCount, nullptr, 0);
        for (int eye = 0; eye < 2; ++eye) {
            const Texture_t texture{reinterpret_cast<void*>(std::uintptr_t(textures[eye])), TextureType_OpenGL,
                                    ColorSpace_Gamma};
            VRCompositor()->Submit(EVREye(eye), &texture);
        }
    };
    // Frame 1 runs before the dump is due, frame 2 is the first at or after 3000 and is written,
    // and frame 3 shows that a dump time is used only once.
    frame();
    clock.Set(3000);
    frame();
    frame();
    glDeleteTextures(2, textures);
    unsetenv("VELKORA_VR_SIM_DUMP");

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"eye-2-L.pam", "eye-2-R.pam"}));
    EXPECT_TRUE(log.HasMessage("VR stand-in: eyes of frame 2 written"));
    std::ifstream file(folder / "eye-2-R.pam", std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string header = "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // Two by two texels of four bytes make 16 bytes after the header.
    ASSERT_EQ(contents.size(), header.size() + 16);
    EXPECT_EQ(contents.substr(0, header.size()), header);
    // OpenGL stores the bottom row first while the file starts at the top, so the rows must be
    // swapped. A green texel is 0, 255, 0, 255, hence offset 1; the bottom row starts at offset 8
    // with the red channel.
    EXPECT_EQ(std::uint8_t(contents[header.size() + 1]), 255) << "the top row (green) comes first";
    EXPECT_EQ(std::uint8_t(contents[header.size() + 8]), 255) << "the bottom row (red) last";
    const sim::StandInRecords records = sim::Control().Records();
    // Three frames with two eyes each make six entries. Frames count from 1, so index 3 is the
    // second eye of frame 2.
    ASSERT_EQ(records.submissions.size(), 6u);
    EXPECT_EQ(records.submissions[3].frame, 2u);
    EXPECT_EQ(records.submissions[3].eye, Eye_Right);
    EXPECT_EQ(records.submissions[3].texture, textures[1]);
    std::filesystem::remove_all(folder);
}
