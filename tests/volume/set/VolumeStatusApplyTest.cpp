// A presentation's status on a set: applied at once for selection,
// visibility and presets; thresholds and windows blended over the
// transition; and captured back from a set.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/CurrentDrawSettings.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

// The presets stand in rising location, 0.1 before 0.9, because the capture test hands them over
// reversed and expects exactly this order back.
const std::vector<TransferFunctionPreset> PresetsA = {{0.1f, 0.2f, Color(10, 20, 30)}, {0.9f, 1.0f, Color(200, 0, 0)}};
const std::vector<TransferFunctionPreset> PresetsC = {{0.5f, 0.5f, Color(0, 255, 0)}};

// The tests address the volumes by position, so the order of adding matters: A is index 0, B is 1
// and C is 2. The transition length is shared beyond the fixture, so it is saved before each test
// and put back afterwards.
class VolumeStatusApply : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        savedTransition = TransitionSeconds.load();
        // With two seconds, a blend at x = 1 covers half the distance, which gives the blend cases
        // round numbers.
        TransitionSeconds = 2.0f;
        for (const char* name : {"A", "B", "C"}) {
            volumes.push_back(setvolumes::Light(name));
            set->AddVolume(volumes.back());
        }
        // Runs what adding the volumes may have posted, so that a test reading the waiting tasks
        // finds only those its own calls caused.
        RenderTaskQueue::RunAll();
    }
    void TearDown() override {
        TransitionSeconds = savedTransition;
        DrainedQueue::TearDown();
    }

    // Targets for A: lower 0.6, upper 0.8, window 0.4..0.6.
    static TextureSetting TargetOfA(bool hidden) {
        return TextureSetting{String("HASH-A"), hidden, 0.6f, 0.8f, 0.4f, 0.6f, PresetsA};
    }
    // B is left out on purpose, and the last setting carries a hash that none of the three volumes
    // has. Applying must therefore cope with a volume without a setting and with a setting without
    // a volume.
    VolumeTextureStatus StatusNamingAAndC() const {
        VolumeTextureStatus status;
        status.TextureIndex = 2;
        status.TextureSettings.push_back(TargetOfA(false));
        status.TextureSettings.push_back(TextureSetting{String("HASH-C"), true, 0.3f, 0.7f, 0.1f, 0.9f, PresetsC});
        status.TextureSettings.push_back(TextureSetting{String("HASH-nobody"), false, 0.5f, 0.5f, 0.5f, 0.5f, {}});
        return status;
    }
    // A at lower 0.2, upper 1.0, window 0..1.
    void StartOfA() {
        volumes[0]->lowerThreshold = 0.2f;
        volumes[0]->upperThreshold = 1.0f;
        volumes[0]->transferFunction.SetWindowMinimum(0.0f);
        volumes[0]->transferFunction.SetWindowMaximum(1.0f);
    }

    float savedTransition = 5.0f;
    std::shared_ptr<VolumeTexture> set = std::make_shared<VolumeTexture>();
    std::vector<BasicVolumeTexture::Pointer> volumes;
};

TEST_F(VolumeStatusApply, SetsSelectionVisibilityAndPresetsAtOnceAndHidesUnnamedVolumes) {
    StartOfA();
    // Selects 0 first, so the 2 expected below has to come from the status.
    set->SetSelectedIndex(0);
    set->ApplyStatus(StatusNamingAAndC());

    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 2);
    EXPECT_FALSE(volumes[0]->hidden);
    EXPECT_TRUE(volumes[1]->hidden) << "no setting names B";
    EXPECT_TRUE(volumes[2]->hidden);
    EXPECT_EQ(volumes[0]->transferFunction.GetPresets(), PresetsA);
    EXPECT_EQ(volumes[2]->transferFunction.GetPresets(), PresetsC);
    EXPECT_TRUE(volumes[1]->transferFunction.GetPresets().empty());
    // Thresholds and windows only move through the blend.
    EXPECT_EQ(volumes[0]->lowerThreshold, 0.2f);
    EXPECT_EQ(volumes[0]->transferFunction.GetWindowMaximum(), 1.0f);
    // The status is kept after applying because the blend still needs its targets. It is compared
    // whole, so the setting that matches no volume must still be in it.
    ASSERT_NE(set->GetPendingStatus(), nullptr);
    EXPECT_EQ(*set->GetPendingStatus(), StatusNamingAAndC());
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{"VolumeTexture::UpdateTransferFunctions"});
}

// Both settings name A, the first hiding it and the second showing it. Settings take effect in
// list order, so A ends up visible.
TEST_F(VolumeStatusApply, LaterSettingOfTheSameVolumeWins) {
    VolumeTextureStatus status;
    status.TextureSettings = {TargetOfA(true), TargetOfA(false)};
    set->ApplyStatus(status);
    EXPECT_FALSE(volumes[0]->hidden);
}

struct BlendCase {
    const char* name;
    float x;  // seconds since the status was applied; the transition lasts 2
    float lower, upper, windowMinimum, windowMaximum;
    // Still true at x = 2, where the values already equal the target, and false at 2.5: the
    // pending status is dropped only once x has passed the transition.
    bool pendingAfter;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// From lower 0.2, upper 1.0, window 0..1 towards 0.6, 0.8, 0.4..0.6.
const std::vector<BlendCase> blendCases = {
    {"AtZeroNothingMoves", 0.0f, 0.2f, 1.0f, 0.0f, 1.0f, true},
    {"BelowZeroNothingMoves", -3.0f, 0.2f, 1.0f, 0.0f, 1.0f, true},
    {"HalfwayMovesHalfTheDistance", 1.0f, 0.4f, 0.9f, 0.2f, 0.8f, true},
    {"AtTheTransitionLandsOnTheTarget", 2.0f, 0.6f, 0.8f, 0.4f, 0.6f, true},
    {"PastTheTransitionSetsTheTargetAndEnds", 2.5f, 0.6f, 0.8f, 0.4f, 0.6f, false},
};

// Adds only the parameter interface, since the fixture already brings the GoogleTest base class
// and TestWithParam would bring a second one.
class VolumeStatusBlend : public VolumeStatusApply, public testing::WithParamInterface<BlendCase> {};

TEST_P(VolumeStatusBlend, MovesThresholdsAndWindowTowardsTheStatus) {
    const BlendCase& c = GetParam();
    VolumeTextureStatus status;
    status.TextureSettings.push_back(TargetOfA(false));
    set->ApplyStatus(status);
    // Applying moves no thresholds, so the start can be set after it. At x = 1 the lower threshold
    // then goes from 0.2 to 0.2 + (0.6 - 0.2) * 1 / 2 = 0.4, and the upper from 1.0 to 0.9.
    StartOfA();

    set->BlendWindows(c.x);

    EXPECT_FLOAT_EQ(volumes[0]->lowerThreshold, c.lower);
    EXPECT_FLOAT_EQ(volumes[0]->upperThreshold, c.upper);
    EXPECT_FLOAT_EQ(volumes[0]->transferFunction.GetWindowMinimum(), c.windowMinimum);
    EXPECT_FLOAT_EQ(volumes[0]->transferFunction.GetWindowMaximum(), c.windowMaximum);
    EXPECT_EQ(set->GetPendingStatus() != nullptr, c.pendingAfter);
    EXPECT_EQ(volumes[1]->lowerThreshold, 0.01f) << "a volume no setting names is left alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeStatusBlend, testing::ValuesIn(blendCases),
                         [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// x gives a share of the distance still left, so the result depends on how many blends ran before.
// Two blends at x = 1 cover three quarters of the way from 0.2 to 0.6, which is 0.5.
TEST_F(VolumeStatusApply, EachBlendStartsFromTheValuesOfThatMoment) {
    VolumeTextureStatus status;
    status.TextureSettings.push_back(TargetOfA(false));
    set->ApplyStatus(status);
    StartOfA();
    set->BlendWindows(1.0f);  // lower 0.2 -> 0.4
    set->BlendWindows(1.0f);  // 0.4 -> 0.5, not 0.4 again
    EXPECT_FLOAT_EQ(volumes[0]->lowerThreshold, 0.5f);
}

TEST_F(VolumeStatusApply, TransitionOfNoLengthLandsAtOnce) {
    VolumeTextureStatus status;
    status.TextureSettings.push_back(TargetOfA(false));
    set->ApplyStatus(status);
    StartOfA();
    // A share of x / length would be 0 / 0 here, so the expected result is the target itself,
    // compared exactly. TearDown restores the length.
    TransitionSeconds = 0.0f;
    set->BlendWindows(0.0f);
    EXPECT_EQ(volumes[0]->lowerThreshold, 0.6f);
    EXPECT_EQ(volumes[0]->transferFunction.GetWindowMaximum(), 0.6f);
}

TEST_F(VolumeStatusApply, BlendWithoutAppliedStatusChangesNothing) {
    StartOfA();
    // Ten seconds is far past the transition, so a pending status would have set its targets at
    // once; without one there is nothing to move towards.
    set->BlendWindows(10.0f);
    EXPECT_EQ(volumes[0]->lowerThreshold, 0.2f);
    EXPECT_EQ(set->GetPendingStatus(), nullptr);
}

TEST_F(VolumeStatusApply, CaptureHoldsSelectionAndEachVolumeInListOrder) {
    StartOfA();
    volumes[0]->transferFunction.SetPresets({PresetsA[1], PresetsA[0]});
    volumes[1]->Hide();
    volumes[2]->upperThreshold = 0.75f;
    set->SetSelectedIndex(1);
    VolumeTextureStatus status;
    status.TextureSettings.push_back(TextureSetting{});  // replaced, not appended to

    VolumeTexture::GetStatus(set, status);

    EXPECT_EQ(status.TextureIndex, 1);
    ASSERT_EQ(status.TextureSettings.size(), 3u);
    EXPECT_EQ(status.TextureSettings[0], TextureSetting({String("HASH-A"), false, 0.2f, 1.0f, 0.0f, 1.0f, PresetsA}))
        << "presets sorted by location";
    EXPECT_TRUE(status.TextureSettings[1].Hidden);
    EXPECT_EQ(status.TextureSettings[2].TextureHash, "HASH-C");
    EXPECT_EQ(status.TextureSettings[2].ScanThresholdHigh, 0.75f);

    // Applying the capture to the set restores it.
    set->HideFrom(0);
    set->ApplyStatus(status);
    // Thresholds and windows come back only through the blend, and x = 100 is far past the two
    // seconds, so one call sets them to the captured values.
    set->BlendWindows(100.0f);
    VolumeTextureStatus again;
    VolumeTexture::GetStatus(set, again);
    EXPECT_EQ(again, status);
}

}  // namespace
