// A volume re-aligned, re-thresholded and shown or hidden on one thread while
// another draws it: UpdateMatrices holds the volume lock from the reset of
// the local placement to the rebuilt transform, a frame's copy of the
// placement always carries the transform that belongs to it, and two threads
// updating one volume make one frame element. Under ThreadSanitizer these
// show the shared state is free of races.
#include <gtest/gtest.h>
#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <mutex>
#include <thread>

#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/support/WriteWhileReading.h"

namespace {

using testsupport::WriteWhileReading;

glm::dmat4 RotationZ(double degrees) {
    return glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(0.0, 0.0, 1.0));
}

// A volume whose transform update leaves out the element framebuffer, which
// needs the render context on the main thread; the rest is the volume's own.
class VolumeWithoutContext : public BasicVolumeTexture {
public:
    VolumeWithoutContext() : BasicVolumeTexture("") { SetPhysicalSize(glm::dvec3(10.0, 20.0, 30.0)); }
    void UpdateTransform() override {
        RebuildTransform();
        UpdateBoundingBox();
    }
};

// Records, when UpdateMatrices reaches the transform update, whether the
// volume lock is held and what local placement the volume has then.
class ProbedVolume : public VolumeWithoutContext {
public:
    void UpdateTransform() override {
        // A recursive lock held by this thread still stops every other one.
        std::thread probe([this] {
            lockHeld = !Lock().try_lock();
            if (!lockHeld) Lock().unlock();
        });
        probe.join();
        localAtUpdate = GetLocalPlacement();
        VolumeWithoutContext::UpdateTransform();
    }

    bool lockHeld = false;
    LocalPlacement localAtUpdate{.rotation = glm::dmat4(0.0)};
};

TEST(VolumeThreads, UpdateMatricesHoldsTheVolumeLockFromResetToRebuiltTransform) {
    ProbedVolume volume;
    volume.SetLocalTransform(RotationZ(45), glm::dvec4(4, 5, 6, 1), glm::dvec4(3, 3, 3, 1), glm::dvec4(-7, -8, -9, 1));
    volume.RebuildTransform();
    volume.UpdateMatrices();
    EXPECT_TRUE(volume.lockHeld);
    EXPECT_EQ(volume.localAtUpdate, LocalPlacement{});
    EXPECT_EQ(volume.GetTransform(), glm::dmat4(1.0));
    EXPECT_EQ(volume.GetOrigin(), glm::dvec4(-7, -8, -9, 1));
}

// Starts a frame on another thread just as UpdateMatrices reaches the
// transform update, and gives it time to copy the placement before the
// transform is rebuilt: with the lock held across both steps the frame waits
// and sees the finished placement, never the reset one with the old transform.
class VolumeWithFrameDuringUpdate : public VolumeWithoutContext {
public:
    void UpdateTransform() override {
        frame = std::thread([this] { seen = GetPlacement(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        VolumeWithoutContext::UpdateTransform();
    }

    std::thread frame;
    VolumePlacement seen;
};

TEST(VolumeThreads, FrameDuringUpdateMatricesSeesTheWholeResetNotHalfOfIt) {
    VolumeWithFrameDuringUpdate volume;
    volume.SetLocalPlacement(LocalPlacement{.rotation = RotationZ(30)});
    volume.RebuildTransform();
    volume.UpdateMatrices();
    volume.frame.join();
    EXPECT_EQ(volume.seen.local, LocalPlacement{});
    EXPECT_EQ(volume.seen.transform, glm::dmat4(1.0));
}

// One thread turns the volume (placement and transform in one hold of the
// lock, as a re-alignment does) and resets it with UpdateMatrices; the other
// takes placement copies as frames do. A copy whose transform is not its
// placement's would draw the volume where it never was.
TEST(VolumeThreads, FramesCopyAPlacementWhoseTransformBelongsToIt) {
    VolumeWithoutContext volume;
    int mismatched = 0;
    int copies = 0;
    WriteWhileReading(
        1000,
        [&](int round) {
            if (round % 2 == 1) {
                volume.UpdateMatrices();
                return;
            }
            std::lock_guard guard(volume.Lock());
            volume.SetLocalPlacement(LocalPlacement{.rotation = RotationZ(round % 360),
                                                    .translation = glm::dvec4(round % 7, 1, 2, 1),
                                                    .scale = glm::dvec4(1, 2, 1, 1)});
            volume.RebuildTransform();
        },
        [&] {
            const VolumePlacement placement = volume.GetPlacement();
            if (placement.transform != placement.LocalTransform()) ++mismatched;
            ++copies;
        });
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(copies, 0);
    EXPECT_EQ(volume.GetTransform(), glm::dmat4(1.0));
}

TEST(VolumeThreads, SettingsAndBoundsAreReadWholeWhileAnotherThreadChangesThem) {
    VolumeWithoutContext volume;
    int unexpected = 0;
    WriteWhileReading(
        2000,
        [&](int round) {
            const bool odd = round % 2 == 1;
            volume.lowerThreshold = odd ? 0.25f : 0.5f;
            volume.upperThreshold = odd ? 0.75f : 1.0f;
            volume.programIndex = odd ? BasicVolumeTexture::MultiComponentProgram : BasicVolumeTexture::ScalarProgram;
            if (odd)
                volume.Hide();
            else
                volume.Show();
            volume.SetOrigin(glm::dvec4(-round, round, 0, 1));
            (void)volume.ComputeBounds();
        },
        [&] {
            const float lower = volume.lowerThreshold;
            if (lower != 0.01f && lower != 0.25f && lower != 0.5f) ++unexpected;
            const std::int32_t program = volume.programIndex;
            if (program != BasicVolumeTexture::ScalarProgram && program != BasicVolumeTexture::MultiComponentProgram)
                ++unexpected;
            const glm::dvec4 origin = volume.GetOrigin();
            if (origin.x != -origin.y) ++unexpected;
            // The box of a 10 x 20 x 30 volume without a turn, wherever it is.
            const vtkBoundingBox bounds = volume.GetWorldBounds();
            if (bounds.IsValid() && (bounds.GetLength(0) != 10.0 || bounds.GetLength(2) != 30.0)) ++unexpected;
            (void)volume.hidden.load();
        });
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(volume.lowerThreshold, 0.25f);
    EXPECT_EQ(volume.upperThreshold, 0.75f);
    EXPECT_EQ(volume.programIndex, BasicVolumeTexture::MultiComponentProgram);
    EXPECT_TRUE(volume.hidden);
    double b[6];
    volume.GetWorldBounds().GetBounds(b);
    EXPECT_EQ(b[0], 1999.0);
    EXPECT_EQ(b[1], 2009.0);
}

TEST(VolumeThreads, TwoThreadsUpdatingOneVolumeMakeOneFrame) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        VolumeWithoutContext volume;
        const std::int32_t before = Element::CreateCustom("Before")->GetUid();
        std::thread other([&] { volume.UpdateTransform(); });
        volume.UpdateTransform();
        other.join();
        const std::int32_t after = Element::CreateCustom("After")->GetUid();
        int frames = 0;
        for (std::int32_t uid = before - 1; uid > after; --uid) {
            const Element* element = Element::Find(uid);
            if (element && element->GetName() == "Bounding Box") ++frames;
        }
        ASSERT_EQ(frames, 1) << "attempt " << attempt;
        ASSERT_NE(volume.GetBoundingBoxElement(), nullptr);
    }
}

}  // namespace
