// The slice frame reached from the VR input thread while the main thread
// draws it, as in VR mode: hovering, selecting, stepping and orientation
// clicks on one thread, slice passes on the other.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "anatomy/views/PlaneMatrices.h"
#include "vr/scene/SliceFrameFixture.h"

using namespace sliceframetest;
using carrytest::kPad;
using carrytest::kTrigger;

TEST_F(SliceFrame, InputPassesAndSlicePassesTogetherLeaveNoNaNAndFollowTheFramebuffer) {
    Structure(bodyareascene::BrainUid);
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    constexpr int kPasses = 5000;
    std::atomic<bool> done{false};
    std::thread input([&] {
        const glm::dmat4* planes[] = {&AxialPlaneMatrix, &CoronalPlaneMatrix, &SagittalPlaneMatrix};
        for (int pass = 0; pass < kPasses; ++pass) {
            clock.Advance(120);
            const float x = 0.002f * float(pass % 50) - 0.05f;
            const float padY = pass % 4 < 2 ? 0.7f : -0.7f;
            const std::uint64_t pressed = pass % 3 == 0 ? kPad : 0;
            const std::uint64_t touched = pass % 11 == 0 ? kPad | kTrigger : kPad;
            Controller(pass % 2 == 0 ? kRightHand : kLeftHand, x, 0.01f, State(pressed, touched, padY));
            Gaze(x, -0.01f);
            if (pass % 500 == 0) frame->SetOrientation(*planes[(pass / 500) % 3], pass % 1000 == 0);
        }
        done = true;
    });
    int draws = 0;
    while (!done || draws < 3) {
        DrawEye(draws % 2);
        ++draws;
    }
    input.join();
    const glm::dvec4 click = BodyArea::GetClickPosition();
    EXPECT_FALSE(std::isnan(click.x) || std::isnan(click.y) || std::isnan(click.z));
    EXPECT_GE(frame->SlicePassCount(), 2);
    EXPECT_EQ(frame->GetTexture(), Framebuffer()->colorTextures[1]);
}
