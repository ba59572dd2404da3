// Playback of a set as a 4D series on the program's clock, driven here by a
// manual clock: one volume shown at a time, the next one after 1000 / rate
// milliseconds, and with sync each reached volume takes the first one's
// thresholds, window and presets.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/Clock.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

using Presets = std::vector<TransferFunctionPreset>;

// The display settings that sync copies from the first volume to a reached one, gathered so that
// they can be given and checked together.
struct Look {
    float lower, upper, windowMinimum, windowMaximum;
    Presets presets;
};

void Give(BasicVolumeTexture& volume, const Look& look) {
    volume.lowerThreshold = look.lower;
    volume.upperThreshold = look.upper;
    volume.transferFunction.SetWindowMinimum(look.windowMinimum);
    volume.transferFunction.SetWindowMaximum(look.windowMaximum);
    volume.transferFunction.SetPresets(look.presets);
}

// Compares floats exactly, because the values are expected to be copied and never computed.
void ExpectLook(BasicVolumeTexture& volume, const Look& look, const char* what) {
    EXPECT_EQ(volume.lowerThreshold, look.lower) << what;
    EXPECT_EQ(volume.upperThreshold, look.upper) << what;
    EXPECT_EQ(volume.transferFunction.GetWindowMinimum(), look.windowMinimum) << what;
    EXPECT_EQ(volume.transferFunction.GetWindowMaximum(), look.windowMaximum) << what;
    EXPECT_EQ(volume.transferFunction.GetPresets(), look.presets) << what;
}

// The two looks differ in every field, so a copy that misses one of them fails.
const Look firstLook{0.2f, 0.8f, 0.1f, 0.9f, {{0.0f, 0.5f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}}};
const Look otherLook{0.05f, 0.6f, 0.3f, 0.7f, {{0.5f, 0.25f, Color(0, 255, 0, 255)}}};

class VolumeSetPlayback : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        // Playback timing belongs to the class, not to one set. The manual clock already exists
        // here, since members are built before SetUp, so timing starts afresh on it and not from
        // an earlier test.
        VolumeTexture::RestartPlaybackClock();
        set = std::make_shared<VolumeTexture>();
        for (int i = 0; i < 3; ++i) {
            volumes.push_back(setvolumes::Stored("Frame " + std::to_string(i)));
            set->AddVolume(volumes.back());
        }
        Give(*volumes[0], firstLook);
        Give(*volumes[1], otherLook);
        Give(*volumes[2], otherLook);
        // Rate and sync keep their defaults. Tests that step by 150 ms rely on a default interval
        // shorter than that and on sync being on.
        set->play = true;
    }

    std::vector<bool> Hidden() const {
        std::vector<bool> hidden;
        for (const auto& volume : volumes) hidden.push_back(volume->hidden);
        return hidden;
    }

    ManualClock clock{1000.0};
    std::shared_ptr<VolumeTexture> set;
    std::vector<BasicVolumeTexture::Pointer> volumes;
};

TEST_F(VolumeSetPlayback, AdvancesAfterMoreThanTheIntervalAndShowsOneVolume) {
    // Ten volumes a second make an interval of 1000 / 10 = 100 ms.
    set->playRate = 10.0;
    volumes[1]->Hide();
    set->Update();
    EXPECT_EQ(set->playIndex, 0);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true})) << "the user's own flags give way";
    clock.Advance(100.0);
    set->Update();
    EXPECT_EQ(set->playIndex, 0) << "exactly the interval is not more than it";
    clock.Advance(1.0);
    // 101 ms have passed, so the index moves to 1. The update sets the flags from the old index
    // before it advances, so volume 0 is still the one shown.
    set->Update();
    EXPECT_EQ(set->playIndex, 1);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true})) << "the reached volume shows from the next frame";
    // No time passes here: the update only applies the flags for index 1.
    set->Update();
    EXPECT_EQ(Hidden(), (std::vector<bool>{true, false, true}));
    // Timed from the last advance, and round to the first.
    clock.Advance(101.0);
    // Goes from 1 to 2; the next step of 101 ms wraps from 2 to 0.
    set->Update();
    clock.Advance(101.0);
    set->Update();
    EXPECT_EQ(set->playIndex, 0);
    set->Update();
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true}));
}

TEST_F(VolumeSetPlayback, SyncCopiesTheFirstVolumesLookToEachReachedVolumeButNotToTheFirst) {
    set->Update();
    clock.Advance(150.0);
    set->Update();
    ASSERT_EQ(set->playIndex, 1);
    ExpectLook(*volumes[1], firstLook, "volume 1 reached");
    ExpectLook(*volumes[2], otherLook, "volume 2 not yet");
    clock.Advance(150.0);
    set->Update();
    ASSERT_EQ(set->playIndex, 2);
    ExpectLook(*volumes[2], firstLook, "volume 2 reached");

    // Reaching the first copies nothing, in either direction.
    Give(*volumes[2], otherLook);
    // Wraps from 2 to 0. The first volume is the source of the look, so reaching it must neither
    // overwrite it nor touch the volume just left.
    clock.Advance(150.0);
    set->Update();
    ASSERT_EQ(set->playIndex, 0);
    ExpectLook(*volumes[0], firstLook, "volume 0 reached");
    ExpectLook(*volumes[2], otherLook, "volume 2 left");
}

TEST_F(VolumeSetPlayback, WithoutSyncEachVolumeKeepsItsLook) {
    set->sync = false;
    set->Update();
    clock.Advance(150.0);
    set->Update();
    ASSERT_EQ(set->playIndex, 1);
    ExpectLook(*volumes[1], otherLook, "volume 1 reached");
}

TEST_F(VolumeSetPlayback, RateZeroNeverAdvances) {
    // 1000 / 0 gives no finite interval, so even 1e9 ms bring no step. The current volume is still
    // shown alone.
    set->playRate = 0.0;
    set->Update();
    clock.Advance(1e9);
    set->Update();
    EXPECT_EQ(set->playIndex, 0);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true}));
}

TEST_F(VolumeSetPlayback, StoppedPlaybackLeavesTheFlagsAsTheLastStepSetThem) {
    set->Update();
    set->play = false;
    // The first update hid volumes 1 and 2. Showing 2 by hand must last, because a stopped set no
    // longer writes the flags.
    volumes[2]->Show();
    clock.Advance(1000.0);
    set->Update();
    EXPECT_EQ(set->playIndex, 0);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, false}));
}

TEST_F(VolumeSetPlayback, EmptySetDoesNothing) {
    auto empty = std::make_shared<VolumeTexture>();
    // There is no volume to show and no count to wrap the index by, so playing must leave the
    // index at 0.
    empty->play = true;
    empty->playIndex = 0;
    empty->Update();
    clock.Advance(1000.0);
    empty->Update();
    EXPECT_EQ(empty->playIndex, 0);
}

}  // namespace
