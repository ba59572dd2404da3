// One VR input pass over the stand-in's devices, with recording stand-ins
// for the 3D interface's root and the VR document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/time/Clock.h"
#include "support/LogCapture.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace {

// ButtonMaskFromId shifts a single bit to the button's place. SetButtons takes masks in this form,
// so it must not be given the bare button id.
constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kGrip = vr::ButtonMaskFromId(vr::k_EButton_Grip);

// Headset, two hand controllers (the right one turned 90 degrees to the
// left), a tracker and a base station.
const char* const kScript =
    "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\ndevice 3 tracker\ndevice 4 base\n"
    "pacing immediate\n"
    "pose 0 0 0 1.6 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 90 0 0\npose 0 3 1 0 0 0 0 0\n";

// One call of targets.updateHover. The origin is a point with w 1 and the direction a vector with
// w 0, so a pose's translation moves the first and leaves the second alone.
struct Hover {
    std::uint32_t device;
    glm::vec4 origin, direction;
};

class VRInputPass : public testing::Test {
protected:
    void SetUp() override {
        // Reset comes before Load so that devices, buttons or faults of an earlier test do not mix
        // with the script, and VR_Init comes last so that the runtime starts on the loaded
        // devices.
        vr::sim::Control().Reset();
        ASSERT_TRUE(vr::sim::Control().Load(kScript));
        vr::EVRInitError error = vr::VRInitError_None;
        ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
        ControllersEnabled = true;
        TrackerTracking = false;
        GazeTracking = false;
        targets.updateHover = [this](std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction) {
            hovers.push_back({device, origin, direction});
            return false;
        };
        targets.ensureDeviceControl = [this](std::uint32_t device) { ensured.push_back(device); };
    }
    // The switches go back to their defaults here as well as in SetUp, because VRSwitchDefaults
    // reads the same globals without this fixture and may run later in the same process.
    void TearDown() override {
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
        ControllersEnabled = true;
        TrackerTracking = false;
        GazeTracking = false;
    }

    // The runtime again on another script, from the clock's time now.
    static bool Restart(const std::string& script) {
        // The order matters: the old runtime ends before its devices are reset, and the new one
        // starts on the new script. When the script is refused the method returns false with no
        // runtime running, so callers assert on the result.
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
        if (!vr::sim::Control().Load(script)) return false;
        vr::EVRInitError error = vr::VRInitError_None;
        return vr::VR_Init(&error, vr::VRApplication_Scene) != nullptr;
    }

    void RecordAllKinds() { RecordAllKinds(registry); }
    // Registers one handler of each kind that records "<kind><device>".
    void RecordAllKinds(Interaction3D& into) {
        // A state handler gets the arrays of all devices and no index, so its record has no
        // number. Each of the four handlers returns false, meaning not consumed. A true would cut
        // the walk or the later passes short and the recorded list would no longer show everything
        // that a pass reaches.
        into.AddStateHandler(0, [this](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) {
            calls.push_back("state");
            return false;
        });
        into.AddPoseHandler(0, [this](std::uint32_t device, const vr::TrackedDevicePose_t&) {
            calls.push_back("pose" + std::to_string(device));
            return false;
        });
        into.AddControllerHandler(0, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                                            const vr::VRControllerState001_t&) {
            calls.push_back("controller" + std::to_string(event.trackedDeviceIndex));
            return false;
        });
        into.AddRawHandler(0, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&) {
            calls.push_back("raw" + std::to_string(event.trackedDeviceIndex));
            return false;
        });
    }

    Interaction3D registry;
    VRInputTargets targets;
    std::vector<std::string> calls;
    std::vector<Hover> hovers;
    std::vector<std::uint32_t> ensured;
};

}  // namespace

TEST_F(VRInputPass, EachSwitchSettingCallsItsPasses) {
    struct Case {
        const char* name;
        bool controllers, trackers, gaze;
        std::vector<std::string> calls;
        std::vector<std::uint32_t> ensured;
    };
    // The lists show which switch drives which calls: controllers give "state" and "controllerN",
    // trackers "poseN" and the gaze "raw0". The controller pass and the tracker pass each ensure
    // controls for devices 1 to 4, the base station included, so 1, 2, 3, 4 appears twice with
    // everything on. The gaze adds none, and the headset at index 0 is never ensured.
    for (const Case& c : std::vector<Case>{
             {"defaults", true, false, false, {"state", "controller1", "controller2"}, {1, 2, 3, 4}},
             {"controllers off", false, false, false, {}, {}},
             {"trackers and gaze without controllers", false, true, true, {"pose3", "raw0"}, {1, 2, 3, 4}},
             {"everything", true, true, true,
              {"state", "pose3", "controller1", "controller2", "raw0"}, {1, 2, 3, 4, 1, 2, 3, 4}}}) {
        // Each case needs its own registry. RecordAllKinds only adds handlers, so with a shared
        // one the second case would record every call twice.
        Interaction3D fresh;
        calls.clear();
        ensured.clear();
        ControllersEnabled = c.controllers;
        TrackerTracking = c.trackers;
        GazeTracking = c.gaze;
        RecordAllKinds(fresh);
        // The result is true in every case, even with all switches off: it tells that a runtime
        // was there, not that a handler was called.
        EXPECT_TRUE(RunVRInputPass(fresh, targets)) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(ensured, c.ensured) << c.name;
    }
}

TEST_F(VRInputPass, AConsumingStateHandlerStopsTheLaterPassesButTheTimeStillMoves) {
    // The clock has to exist before the registry, which takes its first LastPassTime from it.
    // Starting at 1000 and moving to 1234 separates the stamp of the pass from that of
    // construction.
    ManualClock clock(1000);
    Interaction3D timed;
    TrackerTracking = true;
    GazeTracking = true;
    int secondStateHandler = 0;
    // True from a state handler ends the pass after the state walk, but not the walk itself: the
    // handler with key 2 is still called.
    timed.AddStateHandler(1, [](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) { return true; });
    timed.AddStateHandler(2, [&](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) {
        ++secondStateHandler;
        return false;
    });
    int later = 0;
    // The comma expression counts the call and then returns false. The three handlers share one
    // counter, so a zero at the end rules out the tracker, controller and gaze passes together.
    timed.AddPoseHandler(0, [&](std::uint32_t, const vr::TrackedDevicePose_t&) { return ++later, false; });
    timed.AddControllerHandler(0, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&,
                                      const vr::VRControllerState001_t&) { return ++later, false; });
    timed.AddRawHandler(0, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return ++later, false; });
    clock.Set(1234);
    EXPECT_TRUE(RunVRInputPass(timed, targets));
    EXPECT_EQ(secondStateHandler, 1) << "every state handler is called";
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(hovers.empty());
    EXPECT_TRUE(ensured.empty());
    // The early end still stamps the time. An empty ensured list above also shows that the state
    // handlers run before any device control is made.
    EXPECT_EQ(timed.LastPassTime, 1234);
}

TEST_F(VRInputPass, TrackersAndControllersNeedTrackingResult200) {
    TrackerTracking = true;
    RecordAllKinds();
    vr::sim::Control().SetTrackingResult(3, vr::TrackingResult_Calibrating_OutOfRange, false);
    // Running_OutOfRange is 201 in OpenVR and Running_OK is 200, so a test for "at least 200"
    // would wrongly let device 1 through. The last argument differs between the two calls and both
    // devices are skipped, so the result alone decides.
    vr::sim::Control().SetTrackingResult(1, vr::TrackingResult_Running_OutOfRange, true);
    RunVRInputPass(registry, targets);
    EXPECT_EQ(calls, (std::vector<std::string>{"state", "controller2"}));
    // Devices 1 and 3 drop out of both walks, which leaves 2 and 4 once for the trackers and once
    // for the controllers. The base station still counts as tracked.
    EXPECT_EQ(ensured, (std::vector<std::uint32_t>{2, 4, 2, 4}));
}

TEST_F(VRInputPass, AnyButtonOfADeviceFromIndexOneStopsTheGaze) {
    GazeTracking = true;
    RecordAllKinds();
    struct Case {
        std::uint32_t device;
        std::uint64_t pressed, touched;
        bool gaze;
    };
    // A touch alone is enough (device 1), and so is a press on a device that is no controller (the
    // base station, 4). The headset's own buttons at index 0 do not count, and with no button at
    // all the gaze runs.
    for (const Case& c : {Case{1, 0, kGrip, false}, Case{4, kGrip, 0, false}, Case{0, kGrip, kPad, true},
                          Case{1, 0, 0, true}}) {
        // Loading the script afresh for each case clears the buttons set by the one before.
        // Otherwise the grip touched in the first case would still stop the gaze in the last two.
        vr::sim::Control().Reset();
        ASSERT_TRUE(vr::sim::Control().Load(kScript));
        vr::EVRInitError error;
        vr::VR_Init(&error, vr::VRApplication_Scene);
        vr::sim::Control().SetButtons(c.device, c.pressed, c.touched);
        calls.clear();
        hovers.clear();
        RunVRInputPass(registry, targets);
        const bool raw = std::find(calls.begin(), calls.end(), "raw0") != calls.end();
        EXPECT_EQ(raw, c.gaze) << c.device;
        // The gaze hovers as device 0 and comes after the controllers, so it would be the last
        // entry. The test for empty must come first because back() on an empty vector is
        // undefined.
        EXPECT_EQ(!hovers.empty() && hovers.back().device == 0, c.gaze) << c.device;
    }
}

TEST_F(VRInputPass, ATouchedPadHoversOnceAlongTheControllersRay) {
    RecordAllKinds();
    // Only the touch mask is set and nothing is pressed, so touching the pad is enough to hover.
    // Controller 1 stays untouched and must add no second entry.
    vr::sim::Control().SetButtons(2, 0, kPad);
    RunVRInputPass(registry, targets);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].device, 2u);
    // The origin is the position of device 2 in the script's pose line: 0.2, -0.3, -0.4.
    EXPECT_FLOAT_EQ(hovers[0].origin.x, 0.2f);
    EXPECT_FLOAT_EQ(hovers[0].origin.y, -0.3f);
    EXPECT_FLOAT_EQ(hovers[0].origin.z, -0.4f);
    EXPECT_FLOAT_EQ(hovers[0].origin.w, 1.0f);
    // Turned 90 degrees to the left, the controller points along -x.
    EXPECT_NEAR(hovers[0].direction.x, -1, 1e-5);
    // An untouched pose points along (0, 0, -1), and a turn of 90 degrees about y gives (-1, 0,
    // 0). The cosine of 90 degrees is not exactly zero in floating point, hence the tolerance,
    // while w is exactly 0.
    EXPECT_NEAR(hovers[0].direction.y, 0, 1e-5);
    EXPECT_NEAR(hovers[0].direction.z, 0, 1e-5);
    EXPECT_EQ(hovers[0].direction.w, 0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"state", "controller1", "controller2"}))
        << "the untouched controller's handlers are called too";
}

TEST_F(VRInputPass, AControllerWithANotANumberPoseIsSkipped) {
    RecordAllKinds();
    vr::HmdMatrix34_t pose{};
    // A single NaN element is enough for the pose to be refused, though all the others are zero.
    pose.m[0][0] = std::numeric_limits<float>::quiet_NaN();
    vr::sim::Control().SetPose(2, pose);
    // The touched pad would give a hover with a usable pose, as in the test before, so the empty
    // list shows that the pose is checked ahead of the hover.
    vr::sim::Control().SetButtons(2, 0, kPad);
    RunVRInputPass(registry, targets);
    EXPECT_TRUE(hovers.empty());
    // Only the bad device is left out. The state handlers and controller 1 are served as usual.
    EXPECT_EQ(calls, (std::vector<std::string>{"state", "controller1"}));
}

TEST_F(VRInputPass, HandlersRunInKeyOrderAndEqualKeysInInsertionOrder) {
    std::vector<std::string> order;
    auto add = [&](int key, const std::string& tag) {
        // The tag is captured by value because the parameter is gone once add returns, while order
        // outlives the pass and is captured by reference.
        registry.AddControllerHandler(key, [&order, tag](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                                                         const vr::VRControllerState001_t&) {
            // The pass calls each handler for both controllers. Keeping only device 1 makes each
            // tag appear once, so the list is purely the order of the handlers.
            if (event.trackedDeviceIndex == 1) order.push_back(tag);
            return false;
        });
    };
    add(5, "5a");
    add(1, "1");
    add(5, "5b");
    add(-3, "-3");
    add(5, "5c");
    RunVRInputPass(registry, targets);
    EXPECT_EQ(order, (std::vector<std::string>{"-3", "1", "5a", "5b", "5c"}));
}

TEST_F(VRInputPass, ARemovedHandlerIsNotCalledAgainAlsoWhenItRemovesItself) {
    int kept = 0, removed = 0, selfRemoving = 0;
    registry.AddRawHandler(0, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return ++kept, false; });
    const Interaction3D::HandlerId gone =
        registry.AddRawHandler(1, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return ++removed, false; });
    // The id is known only after AddRawHandler returns, so the lambda captures the variable by
    // reference and reads it during the pass, when it has been assigned.
    Interaction3D::HandlerId self = 0;
    self = registry.AddRawHandler(2, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) {
        ++selfRemoving;
        // The handler removes itself while the walk is calling it. The walk has to survive that
        // and the next pass must not find it: after two passes its count is 1, against 2 for the
        // handler that stays.
        registry.Remove(self);
        return false;
    });
    GazeTracking = true;
    registry.Remove(gone);
    RunVRInputPass(registry, targets);
    RunVRInputPass(registry, targets);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(selfRemoving, 1);
}

TEST_F(VRInputPass, WithoutARuntimeThePassDoesNothing) {
    ManualClock clock(50);
    Interaction3D timed;
    RecordAllKinds();
    vr::VR_Shutdown();
    clock.Set(60);
    EXPECT_FALSE(RunVRInputPass(timed, targets));
    // LastPassTime keeps the 50 it got at construction although the clock has moved to 60. A pass
    // without a runtime returns false and leaves no stamp, unlike a pass cut short by a consuming
    // handler.
    EXPECT_EQ(timed.LastPassTime, 50);
    EXPECT_TRUE(ensured.empty());
}

TEST_F(VRInputPass, HandDevicesNeedBothHands) {
    // 99 is no device of the script, so the 1 and 2 expected below can only have been written by
    // GetHandDevices.
    std::uint32_t left = 99, right = 99;
    EXPECT_TRUE(GetHandDevices(left, right));
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(right, 2u);
    vr::VR_Shutdown();
    vr::sim::Control().Reset();
    ASSERT_TRUE(vr::sim::Control().Load("device 0 hmd\ndevice 1 controller left\n"));
    vr::EVRInitError error;
    vr::VR_Init(&error, vr::VRApplication_Scene);
    // One hand is not enough for the pair, yet the role and class of that single controller can
    // still be asked for below.
    EXPECT_FALSE(GetHandDevices(left, right));
    EXPECT_EQ(GetControllerRole(1), vr::TrackedControllerRole_LeftHand);
    EXPECT_EQ(GetControllerRole(0), vr::TrackedControllerRole_Invalid);
    EXPECT_EQ(GetDeviceClass(1), vr::TrackedDeviceClass_Controller);
}

TEST(VRDeviceNames, ClassesAndRolesHaveTheirNames) {
    // Classes 1 to 4 have names of their own. 0 and 5 lie on either side of them and must both
    // fall back to the same text, as roles 0 and 7 do with "Extra".
    const std::vector<std::string> classes = {DeviceClassName(0), DeviceClassName(1), DeviceClassName(2),
                                              DeviceClassName(3), DeviceClassName(4), DeviceClassName(5)};
    EXPECT_EQ(classes, (std::vector<std::string>{"Unknown/Invalid", "HMD", "Controller", "Tracker", "Base Stations",
                                                 "Unknown/Invalid"}));
    EXPECT_EQ(ControllerRoleName(1), "Left Hand");
    EXPECT_EQ(ControllerRoleName(2), "Right Hand");
    EXPECT_EQ(ControllerRoleName(0), "Extra");
    EXPECT_EQ(ControllerRoleName(7), "Extra");
}

TEST(VRSwitchDefaults, AreAsTheFormShowsThemFirst) {
    EXPECT_TRUE(RenderEyes);
    EXPECT_FALSE(PreviewInWindow);
    EXPECT_TRUE(ControllersEnabled);
    EXPECT_TRUE(ShowControllerAvatars);
    EXPECT_FALSE(ShowPointers);
    EXPECT_FALSE(GazeTracking);
    EXPECT_FALSE(TrackerTracking);
    EXPECT_FALSE(CameraTracking);
    // The device indices start out as no device at all. Valid ones end at 63, as OpenVR has room
    // for 64 tracked devices, and the two lines below check both sides of that limit.
    EXPECT_FALSE(IsValidDeviceIndex(TrackerDeviceIndex));
    EXPECT_FALSE(IsValidDeviceIndex(CameraDeviceIndex));
    EXPECT_TRUE(IsValidDeviceIndex(63));
    EXPECT_FALSE(IsValidDeviceIndex(64));
    EXPECT_EQ(LeftHandTool, 0);
    EXPECT_EQ(RightHandTool, 0);
}

TEST_F(VRInputPass, AHandlerAddedDuringAWalkIsFirstCalledInTheNextAndAThrowingHandlerEndsItsWalk) {
    GazeTracking = true;
    int added = 0, adding = 0;
    registry.AddRawHandler(0, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) {
        // Only the first call adds a handler. Without the counter each pass would add another one.
        if (adding++ == 0)
            registry.AddRawHandler(-1, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return ++added, false; });
        return false;
    });
    RunVRInputPass(registry, targets);
    // An addition during a walk waits until the walk has ended, so the new handler is not called
    // yet even though the pass was still running when it was added.
    EXPECT_EQ(added, 0);
    RunVRInputPass(registry, targets);
    EXPECT_EQ(added, 1) << "it sorts before the handler that added it";

    Interaction3D throwing;
    const Interaction3D::HandlerId fault =
        throwing.AddRawHandler(0, [](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) -> bool {
            throw std::runtime_error("handler fault");
        });
    // The pass does not swallow a handler's exception; it reaches the caller.
    EXPECT_THROW(RunVRInputPass(throwing, targets), std::runtime_error);
    // Added and removed after the thrown walk: both take effect at once.
    int later = 0;
    throwing.AddRawHandler(1, [&](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return ++later, false; });
    // If the thrown walk left the registry believing that it was still walking, these changes
    // could stay pending: the faulty handler would throw again and the new one would not count.
    throwing.Remove(fault);
    EXPECT_NO_THROW(RunVRInputPass(throwing, targets));
    EXPECT_EQ(later, 1);
}

TEST_F(VRInputPass, AnEventAControlConsumedIsNotHandedToTheControlUnderTheRay) {
    GazeTracking = true;
    // The left hand's radial menu is open: it takes that hand's events.
    registry.AddControllerHandler(0, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                                            const vr::VRControllerState001_t&) {
        calls.push_back("menu" + std::to_string(event.trackedDeviceIndex));
        // Consuming is decided per event: true for device 1 ends the walk for that event only, so
        // "slice1" is missing from the list and "slice2" is there.
        return event.trackedDeviceIndex == 1;
    });
    registry.AddControllerHandler(120, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                                              const vr::VRControllerState001_t&) {
        calls.push_back("slice" + std::to_string(event.trackedDeviceIndex));
        return false;
    });
    // A button clicked by the gaze's dwell.
    registry.AddRawHandler(100, [this](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) {
        calls.push_back("button");
        // The key 100 sorts before 120, so this handler takes the gaze event before "slice gaze"
        // can see it.
        return true;
    });
    registry.AddRawHandler(120, [this](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) {
        calls.push_back("slice gaze");
        return false;
    });
    EXPECT_TRUE(RunVRInputPass(registry, targets));
    EXPECT_EQ(calls, (std::vector<std::string>{"menu1", "menu2", "slice2", "button"}));
}

TEST_F(VRInputPass, AnUntrackedDevicesControlIsHiddenAtTheNextPassAndShownWhenTrackedAgain) {
    // Each of three devices drops out at 100 ms in its own way and is back at 200 ms.
    ManualClock clock(0);
    // The clock stands at 0 when the script starts, so the passes at 50, 150 and 250 fall before,
    // between and after the events at 100 and 200.
    ASSERT_TRUE(Restart(std::string(kScript) +
                        "disconnect 100 1\nconnect 200 1\nlost 100 2\nfound 200 2\nfault nan-pose 100 3\nfound 200 3\n"));
    TrackerTracking = true;
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    // The document is one for the whole process, so controls left by another test could otherwise
    // count as shown.
    document->ForgetDeviceControls();
    // These lambdas hold a reference to the local document, so the targets may be used only until
    // this test returns.
    targets.ensureDeviceControl = [&document](std::uint32_t device) { document->EnsureDeviceControl(device); };
    targets.hideDeviceControl = [&document](std::uint32_t device) { document->HideDeviceControl(device); };
    const auto shown = [&document] {
        std::vector<bool> result;
        for (std::uint32_t device = 1; device <= 3; ++device) {
            const std::shared_ptr<Controller3D> control = document->GetDeviceControl(device);
            // A device that has no control counts as not shown, which also avoids calling
            // IsVisible on a null pointer.
            result.push_back(control && control->IsVisible());
        }
        return result;
    };
    Interaction3D& live = *Interaction3D::GetInstance();
    clock.Set(50);
    RunVRInputPass(live, targets);
    const std::vector<bool> before = shown();
    clock.Set(150);
    RunVRInputPass(live, targets);
    const std::vector<bool> gone = shown();
    clock.Set(250);
    RunVRInputPass(live, targets);
    const std::vector<bool> back = shown();
    document->ForgetDeviceControls();
    EXPECT_EQ(before, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(gone, (std::vector<bool>{false, false, false})) << "disconnected, lost, NaN pose";
    EXPECT_EQ(back, (std::vector<bool>{true, true, true})) << "connected and found again";
}

TEST_F(VRInputPass, AHeadsetThatDisconnectsOrTurnsNaNIsReportedOnceUntilItIsTrackedAgain) {
    ManualClock clock(0);
    ASSERT_TRUE(Restart(std::string(kScript) + "disconnect 100 0\nconnect 200 0\nfault nan-pose 300 0\nfound 400 0\n"));
    testsupport::LogCapture log;
    std::vector<bool> lost;
    // The headset is gone from 100 to 200 by disconnecting and from 300 to 400 by a NaN pose. Each
    // gap holds two passes, so four passes find it lost.
    for (const double time : {50.0, 150.0, 160.0, 250.0, 350.0, 360.0, 450.0}) {
        clock.Set(time);
        RunVRInputPass(registry, targets);
        lost.push_back(IsHeadsetTrackingLost());
    }
    EXPECT_EQ(lost, (std::vector<bool>{false, true, true, false, true, true, false}));
    const std::vector<std::string> messages = log.Messages();
    // Four lost passes give only two messages: the message belongs to the change from tracked to
    // lost, and being tracked again at 250 arms it for the second loss.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Headset lost tracking"), 2) << "once for each loss";
}
