// The headset stand-in's script: every command read into the script, and
// every kind of bad line refused with its line number.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "vr/sim/StandInScript.h"

using namespace vr;
using namespace vr::sim;

namespace {

// Parses text that is meant to be valid. On a refusal the test fails with the parser's line and
// reason but carries on with the script as it stands, so later checks may fail as well.
StandInScript Parsed(const std::string& text) {
    StandInScript script;
    ScriptError error;
    EXPECT_TRUE(ParseStandInScript(text, script, error)) << "line " << error.line << ": " << error.reason;
    return script;
}

}  // namespace

TEST(StandInScript, SetUpCommandsReplaceTheDefaults) {
    // An empty text is a valid script and yields the defaults.
    const StandInScript defaults = Parsed("");
    EXPECT_EQ(defaults.width, 640u);
    EXPECT_EQ(defaults.height, 720u);
    EXPECT_EQ(defaults.pacingHz, 90);
    EXPECT_DOUBLE_EQ(defaults.ipd, 0.064);
    EXPECT_EQ(defaults.fovDegrees, 110);

    // A comment may follow a command on the same line. Immediate pacing is stored as 0 Hz, so code
    // that derives a frame period from pacingHz has to treat 0 separately before dividing.
    const StandInScript script = Parsed("size 1080 1200 # big eyes\npacing immediate\nipd 0.07\nfov 90\n");
    EXPECT_EQ(script.width, 1080u);
    EXPECT_EQ(script.height, 1200u);
    EXPECT_EQ(script.pacingHz, 0);
    EXPECT_DOUBLE_EQ(script.ipd, 0.07);
    EXPECT_EQ(script.fovDegrees, 90);
}

TEST(StandInScript, DevicesCarryClassRoleModelAndTrigger) {
    // The options after the class can be combined on one line. Index 63 is the highest allowed,
    // and its line ends in a carriage return and newline to show that such files read the same.
    const StandInScript script = Parsed(
        "device 0 hmd\n"
        "device 1 controller left\n"
        "device 2 controller right model wand no-trigger\n"
        "device 5 tracker\n"
        "device 63 base\r\n");
    EXPECT_EQ(script.devices[0].deviceClass, TrackedDeviceClass_HMD);
    EXPECT_EQ(script.devices[1].deviceClass, TrackedDeviceClass_Controller);
    EXPECT_EQ(script.devices[1].role, TrackedControllerRole_LeftHand);
    EXPECT_EQ(script.devices[1].modelName, "stand-in-controller");
    EXPECT_TRUE(script.devices[1].hasTrigger);
    EXPECT_EQ(script.devices[2].role, TrackedControllerRole_RightHand);
    EXPECT_EQ(script.devices[2].modelName, "wand");
    EXPECT_FALSE(script.devices[2].hasTrigger);
    EXPECT_EQ(script.devices[5].deviceClass, TrackedDeviceClass_GenericTracker);
    EXPECT_EQ(script.devices[63].deviceClass, TrackedDeviceClass_TrackingReference);
    EXPECT_EQ(script.devices[63].modelName, "stand-in-base");
    // Every index has a slot whether or not the script names it, so Declared() is what tells a
    // real device from an empty slot.
    EXPECT_FALSE(script.devices[3].Declared());
}

TEST(StandInScript, TimedCommandsAreKeptInTimeOrderWithEqualTimesInLineOrder) {
    // The lines are deliberately out of time order, and press and release share time 100 to test
    // how ties are settled.
    const StandInScript script = Parsed(
        "device 1 controller\n"
        "pose 500 1 1 2 3 10 20 30\n"
        "pose 0 1 0 0 0 0 0 0\n"
        "press 100 1 trigger\n"
        "touch 50 1 pad\n"
        "release 100 1 trigger\n"
        "untouch 200 1 pad\n"
        "pad 60 1 0.5 -0.25\n"
        "disconnect 10 1\nconnect 20 1\nlost 30 1\nfound 40 1\n"
        "fault nan-pose 45 1\n"
        "dump 4000\ndump 3000\nquit 6000\nquit 5000\n");
    const DeviceScript& device = script.devices[1];
    ASSERT_EQ(device.poses.size(), 2u);
    EXPECT_EQ(device.poses[0].time, 0);
    EXPECT_EQ(device.poses[1].time, 500);
    // After the time and the device a pose lists x, y, z, yaw, pitch and roll, so the third
    // coordinate is 3 and the last number, 30, is the roll.
    EXPECT_EQ(device.poses[1].z, 3);
    EXPECT_EQ(device.poses[1].rollDegrees, 30);
    // Sorted by time these are touch 50, pad 60, press 100, release 100 and untouch 200. Swapping
    // the two at 100 would leave the trigger held for good, which is why equal times must keep
    // their line order.
    ASSERT_EQ(device.buttons.size(), 5u);
    EXPECT_EQ(device.buttons[0].action, ButtonAction::Touch);
    EXPECT_EQ(device.buttons[1].action, ButtonAction::Pad);
    EXPECT_EQ(device.buttons[1].padY, -0.25f);
    EXPECT_EQ(device.buttons[2].action, ButtonAction::Press);
    EXPECT_EQ(device.buttons[3].action, ButtonAction::Release);
    EXPECT_EQ(device.buttons[2].button, k_EButton_SteamVR_Trigger);
    // Connection events have their own list, and the NaN fault is one of them: 10, 20, 30 and 40
    // come before it at 45.
    ASSERT_EQ(device.links.size(), 5u);
    EXPECT_EQ(device.links[4].action, LinkAction::NanPose);
    EXPECT_EQ(script.dumpTimes, (std::vector<double>{3000, 4000}));
    EXPECT_TRUE(script.hasQuit);
    // Only one quit time is kept. Here it is 5000, which is both the earlier time and the later
    // line.
    EXPECT_EQ(script.quitTime, 5000);
}

TEST(StandInScript, FaultsAreRecorded) {
    const StandInScript script = Parsed(
        "fault init 105\nfault no-compositor\nfault no-render-models\n"
        "fault model broken error 301\nfault model slow loading 5\nfault model bare texture-error\n");
    EXPECT_EQ(script.initError, 105);
    EXPECT_TRUE(script.noCompositor);
    EXPECT_TRUE(script.noRenderModels);
    // Model faults keep the order of their lines, so each can be checked by index.
    ASSERT_EQ(script.modelFaults.size(), 3u);
    EXPECT_EQ(script.modelFaults[0].name, "broken");
    EXPECT_EQ(script.modelFaults[0].error, 301);
    EXPECT_FALSE(script.modelFaults[0].textureError);
    EXPECT_EQ(script.modelFaults[1].loadingCalls, 5);
    EXPECT_EQ(script.modelFaults[2].name, "bare");
    EXPECT_TRUE(script.modelFaults[2].textureError);
    // A texture error is separate from a model error: the code stays 0, so the fault concerns only
    // the texture.
    EXPECT_EQ(script.modelFaults[2].error, 0);
}

// One refused script. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores. Lines count from 1, and reasonPart is only a piece of the
// message, so the wording around it may change.
struct BadLine {
    const char* name;
    const char* text;
    std::size_t line;
    const char* reasonPart;
};

// Test names show the case's name, not its bytes.
void PrintTo(const BadLine& line, std::ostream* out) { *out << line.name; }

class StandInScriptRefusal : public testing::TestWithParam<BadLine> {};

TEST_P(StandInScriptRefusal, NamesTheLineAndTheReason) {
    StandInScript script;
    // A width of 17 is not the default of 640, so both a parser that resets the output and one
    // that writes to it before failing would be noticed.
    script.width = 17;
    ScriptError error;
    EXPECT_FALSE(ParseStandInScript(GetParam().text, script, error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_NE(error.reason.find(GetParam().reasonPart), std::string::npos) << error.reason;
    EXPECT_EQ(script.width, 17u) << "a refused script leaves the output alone";
}

// Where a command needs a device, a valid line declares it first, so the refusal comes from the
// line under test; the undeclared cases leave that out on purpose. PoseShort gives time, device
// and five numbers, which end at pitch, so roll is missing. DeviceIndex64 is one past the last
// index. FaultModelStillLoading uses 100, the runtime's own code for Loading, which is scripted by
// the loading option instead.
INSTANTIATE_TEST_SUITE_P(
    Lines, StandInScriptRefusal,
    testing::Values(BadLine{"UnknownCommand", "# fine\n\njump 1\n", 3, "unknown command jump"},
                    BadLine{"SizeZero", "size 0 720", 1, "width"},
                    BadLine{"SizeMissingHeight", "size 640", 1, "missing height"},
                    BadLine{"SizeFraction", "size 640.5 720", 1, "width"},
                    BadLine{"PacingWord", "pacing fast", 1, "pacing"},
                    BadLine{"IpdNegative", "ipd -0.1", 1, "ipd"},
                    BadLine{"FovStraight", "fov 180", 1, "fov"},
                    BadLine{"FovNan", "fov nan", 1, "finite"},
                    BadLine{"DeviceIndex64", "device 64 hmd", 1, "device index"},
                    BadLine{"DeviceIndexNegative", "device -1 hmd", 1, "device index"},
                    BadLine{"DeviceClass", "device 0 phone", 1, "device class"},
                    BadLine{"DeviceTwice", "device 0 hmd\ndevice 0 hmd", 2, "declared twice"},
                    BadLine{"DeviceOption", "device 1 controller middle", 1, "option"},
                    BadLine{"ModelWithoutName", "device 1 controller model", 1, "missing model name"},
                    BadLine{"PoseUndeclared", "pose 0 3 0 0 0 0 0 0", 1, "not declared"},
                    BadLine{"PoseShort", "device 0 hmd\npose 0 0 1 2 3 4 5", 2, "missing roll"},
                    BadLine{"PoseInfinite", "device 0 hmd\npose 0 0 inf 0 0 0 0 0", 2, "finite"},
                    BadLine{"PoseTrailing", "device 0 hmd\npose 0 0 0 0 0 0 0 0 9", 2, "unexpected 9"},
                    BadLine{"TimeNegative", "device 0 hmd\npose -5 0 0 0 0 0 0 0", 2, "negative"},
                    BadLine{"ButtonName", "device 1 controller\npress 0 1 thumb", 2, "unknown button"},
                    BadLine{"PadOutside", "device 1 controller\npad 0 1 1.5 0", 2, "-1..1"},
                    BadLine{"LinkUndeclared", "lost 0 9", 1, "not declared"},
                    BadLine{"FaultKind", "fault fire", 1, "unknown fault"},
                    BadLine{"FaultInitZero", "fault init 0", 1, "init error"},
                    BadLine{"FaultModelStillLoading", "fault model m error 100", 1, "loading"},
                    BadLine{"FaultModelHow", "fault model m broken", 1, "model fault"},
                    BadLine{"FaultLoadingTooLong", "fault model m loading 1000000", 1, "loading calls"},
                    BadLine{"QuitWithoutTime", "quit", 1, "missing time"},
                    BadLine{"DumpNumberText", "dump 3s", 1, "finite"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(StandInScript, MoreThanAHundredThousandLinesAreRefused) {
    // This many newlines make exactly the permitted number of empty lines. The end of the text
    // after the last newline does not count as another line.
    std::string text(kMaxScriptLines, '\n');
    StandInScript script;
    ScriptError error;
    EXPECT_TRUE(ParseStandInScript(text, script, error));
    // The added command is valid in itself, so only the line limit can refuse it, and the error
    // names the first line over the limit.
    text += "size 1 1\n";
    EXPECT_FALSE(ParseStandInScript(text, script, error));
    EXPECT_EQ(error.line, kMaxScriptLines + 1);
}

TEST(StandInScript, TheDefaultScriptHasAHeadsetAndTwoHandControllers) {
    // The built-in text goes through the same parser as a script file, so a mistake in it would
    // fail here.
    const StandInScript script = Parsed(std::string(DefaultStandInScript()));
    EXPECT_EQ(script.devices[0].deviceClass, TrackedDeviceClass_HMD);
    EXPECT_EQ(script.devices[1].role, TrackedControllerRole_LeftHand);
    EXPECT_EQ(script.devices[2].role, TrackedControllerRole_RightHand);
    // Each controller has a single keyframe, which holds it in place at all times, and no button
    // events, so nothing is pressed unless a test or another script does it.
    for (int device : {1, 2}) {
        ASSERT_EQ(script.devices[device].poses.size(), 1u);
        EXPECT_EQ(script.devices[device].poses[0].y, -0.3);
        EXPECT_EQ(script.devices[device].poses[0].z, -0.4);
        EXPECT_TRUE(script.devices[device].buttons.empty());
    }
}
