// One headset frame on the stand-in: what is submitted, which views are
// rendered, the poses and matrices the cameras get, and what the eyes show.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "gl/view/Viewport.h"
#include "foundation/time/Clock.h"
#include "support/LogCapture.h"
#include "vr/controls/PrimaryControl3D.h"
#include "VRTestRuntime.h"

namespace {

// The root's floor and dome off for one test, and the root's children (the
// VR document's windows, when another test of the program built them)
// hidden meanwhile: the eyes then show only what the test draws.
struct NoSurroundings {
    // Works on the shared root, so the change reaches beyond this test. Children that are hidden
    // already are not recorded, or the destructor would show windows that were hidden before the
    // test.
    NoSurroundings() {
        PrimaryControl3D::GetInstance()->ShowFloor = false;
        PrimaryControl3D::GetInstance()->ShowDome = false;
        // The input thread gives the stand-in's controllers their controls;
        // their models would show in every view.
        ShowControllerAvatars = false;
        for (const auto& child : PrimaryControl3D::GetInstance()->CopyChildren())
            if (!child->IsHidden()) {
                child->SetHidden(true);
                hidden.push_back(child);
            }
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. The three
    // switches are set to true whatever they were before; the children go back through the
    // recorded list.
    ~NoSurroundings() {
        PrimaryControl3D::GetInstance()->ShowFloor = true;
        PrimaryControl3D::GetInstance()->ShowDome = true;
        ShowControllerAvatars = true;
        for (const auto& child : hidden) child->SetHidden(false);
    }
    // Shared ownership keeps each control alive until it is shown again, even if the root lets go
    // of it meanwhile.
    std::vector<std::shared_ptr<Control3D>> hidden;
    NoSurroundings(const NoSurroundings&) = delete;
    NoSurroundings& operator=(const NoSurroundings&) = delete;
};

std::vector<std::uint8_t> TexturePixels(GLuint texture, int width, int height) {
    // The bytes start as 77, a value that none of the exact colour checks expects, so a read that
    // fails doesn't pass for black or red.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 77);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    return pixels;
}

// Gives the texture a colour the frame wouldn't leave there, so that a texture nobody wrote to can
// be told from one that was drawn. No framebuffer has to be bound for it.
void FillOpaqueRed(GLuint texture) {
    const std::uint8_t red[4] = {255, 0, 0, 255};
    glClearTexImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
}

bool AllEqual(const std::vector<std::uint8_t>& pixels, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a) return false;
    return true;
}

// An unrotated pose. OpenVR keeps the translation in the last column of each row, so x goes to
// m[0][3]; the braces have zeroed the rest.
vr::HmdMatrix34_t Translation(float x, float y, float z) {
    vr::HmdMatrix34_t m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

}  // namespace

using VREyeRendering = VRRuntimeFixture;

TEST_F(VREyeRendering, AFrameSubmitsBothResolveTexturesThenHandsOffOnceAlsoWithEyesOff) {
    for (const bool renderEyes : {true, false}) {
        SetUp();
        SteamVRWrapper& vr = SetUpWrapper();
        RenderEyes = renderEyes;
        ASSERT_TRUE(vr.RenderFrame()) << renderEyes;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << renderEyes;
        const vr::sim::StandInRecords records = vr::sim::Control().Records();
        ASSERT_EQ(records.submissions.size(), 2u) << renderEyes;
        EXPECT_EQ(records.submissions[0].eye, vr::Eye_Left);
        EXPECT_EQ(records.submissions[0].texture, vr.EyeTargets[0].ResolveTexture);
        EXPECT_EQ(records.submissions[1].eye, vr::Eye_Right);
        EXPECT_EQ(records.submissions[1].texture, vr.EyeTargets[1].ResolveTexture);
        // The handoff tells the compositor that the frame's submissions are complete, so there
        // must be one for the frame and not one for each eye.
        EXPECT_EQ(records.postPresentHandoffs, 1) << renderEyes;
        EXPECT_EQ(records.frames, 1u) << renderEyes;
        EXPECT_EQ(GL::DefaultFramebuffer, 0u) << "the window draws to the screen again";
        TearDown();
    }
}

TEST_F(VREyeRendering, WithoutFloorAndDomeAnEmptyTreeResolvesToTransparentBlack) {
    const NoSurroundings bare;
    SteamVRWrapper& vr = SetUpWrapper();
    // Starting from red makes the black below proof that the resolve wrote to the texture.
    FillOpaqueRed(vr.EyeTargets[0].ResolveTexture);
    FillOpaqueRed(vr.EyeTargets[1].ResolveTexture);
    ASSERT_TRUE(vr.RenderFrame());
    // A silent error in the multisample resolve would leave the red.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int eye = 0; eye < 2; ++eye)
        EXPECT_TRUE(AllEqual(TexturePixels(vr.GetEyeTexture(eye), 640, 720), 0, 0, 0, 0)) << eye;
}

TEST_F(VREyeRendering, WhatIsDrawnIntoTheEyeTargetReachesTheResolveTexture) {
    SteamVRWrapper& vr = SetUpWrapper();
    // Draw as a 3D control would: into the current default framebuffer.
    RenderEyes = false;
    // With the eyes switched off above, the frame doesn't draw over this target, and the green can
    // reach the resolve texture only by the copy made from it.
    glBindFramebuffer(GL_FRAMEBUFFER, vr.EyeTargets[1].RenderFramebuffer);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is context state; left green, it would colour later clears, the frame's own
    // included.
    glClearColor(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(vr.RenderFrame());
    EXPECT_TRUE(AllEqual(TexturePixels(vr.GetEyeTexture(1), 640, 720), 0, 255, 0, 255));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VREyeRendering, CameraViewsAreRenderedOnlyForAValidCameraDevice) {
    struct Case {
        std::uint32_t cameraIndex;
        bool rendered;
    };
    const NoSurroundings bare;
    // The first index is the largest 32-bit value, standing for no device, and 64 is one past
    // OpenVR's last device index, 63. Device 3 is the one the script places.
    for (const Case& c : {Case{std::uint32_t(-1), false}, Case{64, false}, Case{3, true}}) {
        SetUp();
        SteamVRWrapper& vr = SetUpWrapper();
        CameraTracking = true;
        CameraDeviceIndex = c.cameraIndex;
        FillOpaqueRed(vr.GetEyeTexture(-2));
        FillOpaqueRed(vr.GetEyeTexture(-1));
        ASSERT_TRUE(vr.RenderFrame());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (int view : {-2, -1}) {
            const std::vector<std::uint8_t> pixels = TexturePixels(vr.GetEyeTexture(view), 640, 360);
            // The two checks are opposites. A rendered view is cleared and has nothing to show, so
            // it is transparent black; a skipped one keeps its red. Checking both rules out a view
            // that was partly drawn.
            EXPECT_EQ(AllEqual(pixels, 0, 0, 0, 0), c.rendered) << c.cameraIndex << " view " << view;
            EXPECT_EQ(AllEqual(pixels, 255, 0, 0, 255), !c.rendered) << c.cameraIndex << " view " << view;
        }
        // The last view drawn selects its cell: the background view's.
        const auto column = std::int32_t(std::uint32_t(GL::CurrentCell.load()));
        // The low 32 bits of the cell are read as a signed column: -1 after the camera views, or 1
        // when eye 1 was the last view drawn.
        EXPECT_EQ(column, c.rendered ? -1 : 1) << c.cameraIndex;
        if (c.rendered) {
            // The camera device at (1, 2, 3): its inverse pose is the views' head pose.
            std::lock_guard hold(vr.PoseLock);
            EXPECT_NEAR(vr.CameraPose[3][0], -1, 1e-6);
            EXPECT_NEAR(vr.CameraPose[3][2], -3, 1e-6);
        }
        TearDown();
    }
}

TEST_F(VREyeRendering, TheHmdCameraGetsProjectionViewAndHeadPose) {
    SteamVRWrapper& vr = SetUpWrapper();
    ASSERT_TRUE(vr.RenderFrame());
    const std::shared_ptr<Camera> hmd = Camera::FindOrInsert("HMD");
    ASSERT_NE(hmd, nullptr);
    // The headset stands 1.6 m up: H moves the world 1.6 m down.
    EXPECT_NEAR(vr.HeadPose[3][1], -1.6, 1e-6);
    // This camera follows eye 1, while "MainView" follows eye 0.
    EXPECT_EQ(hmd->Projection, vr.EyeProjection[1]);
    EXPECT_EQ(hmd->SecondBaseMatrix, vr.HeadPose);
    // Read from right to left: first world to head, then head to eye. The same doubles are
    // multiplied in the same order, so an exact comparison holds.
    EXPECT_EQ(hmd->BaseMatrix, vr.EyeFromHead[1] * vr.HeadPose);
    EXPECT_TRUE(hmd->UseOwnProjection);
    EXPECT_TRUE(hmd->UseBaseMatrices);
    EXPECT_FALSE(hmd->UseFixedView);
}

TEST_F(VREyeRendering, MainViewTakesEyeZeroOnlyAndUsesItOnlyWithPreviewInWindow) {
    for (const bool preview : {false, true}) {
        SetUp();
        SteamVRWrapper& vr = SetUpWrapper();
        PreviewInWindow = preview;
        ASSERT_TRUE(vr.RenderFrame());
        const std::shared_ptr<Camera> mainView = Camera::FindOrInsert("MainView");
        // The matrices are filled in with the preview on or off; just the two flags below decide
        // whether they are used.
        EXPECT_EQ(mainView->BaseMatrix, vr.EyeFromHead[0] * vr.HeadPose) << preview;
        EXPECT_EQ(mainView->Projection, vr.EyeProjection[0]) << preview;
        EXPECT_EQ(mainView->UseOwnProjection, preview);
        EXPECT_EQ(mainView->UseBaseMatrices, preview);
        TearDown();
    }
}

TEST_F(VREyeRendering, TheIpdShiftsEyeZerosViewByHalfOfItInX) {
    SteamVRWrapper& vr = SetUpWrapper("device 0 hmd\npacing immediate\nipd 0.064\n");
    ASSERT_TRUE(vr.RenderFrame());
    const glm::dmat4 view = Camera::FindOrInsert("MainView")->BaseMatrix;
    // Half of 0.064 is 0.032. Eye 0 sits that far to the left of the head's centre, so in its view
    // the world moves to the right, hence the plus sign.
    EXPECT_NEAR(view[3][0], 0.032, 1e-7);
    EXPECT_NEAR(view[3][1], 0, 1e-7);
}

TEST_F(VREyeRendering, AnInvalidOrNotANumberHeadsetPoseKeepsTheHeadPose) {
    SteamVRWrapper& vr = SetUpWrapper();
    ASSERT_TRUE(vr.RenderFrame());
    const glm::dmat4 kept = vr.HeadPose;
    // The pose is changed along with the tracking state: if the invalid pose were taken, the head
    // matrix would move to -5 and the comparison would fail.
    vr::sim::Control().SetPose(0, Translation(5, 5, 5));
    vr::sim::Control().SetTrackingResult(0, vr::TrackingResult_Calibrating_OutOfRange, false);
    ASSERT_TRUE(vr.RenderFrame());
    EXPECT_EQ(vr.HeadPose, kept);

    vr::sim::Control().SetTrackingResult(0, vr::TrackingResult_Running_OK, true);
    // This pose is reported as valid, so the validity flag alone can't keep it out; the numbers
    // have to be checked too. A NaN that got through would fail the comparison, as it equals
    // nothing.
    vr::sim::Control().SetPose(0, Translation(std::numeric_limits<float>::quiet_NaN(), 5, 5));
    ASSERT_TRUE(vr.RenderFrame());
    EXPECT_EQ(vr.HeadPose, kept);

    // A sound pose is taken up again, which shows that the kept one was held for the bad frames
    // and not for good.
    vr::sim::Control().SetPose(0, Translation(5, 5, 5));
    ASSERT_TRUE(vr.RenderFrame());
    EXPECT_NEAR(vr.HeadPose[3][0], -5, 1e-6);
}

TEST_F(VREyeRendering, TheTrackerDevicePoseFeedsTheCamerasScaledToSceneUnits) {
    SteamVRWrapper& vr = SetUpWrapper();
    TrackerTracking = true;
    TrackerDeviceIndex = 3;
    ASSERT_TRUE(vr.RenderFrame());
    const std::shared_ptr<Camera> hmd = Camera::FindOrInsert("HMD");
    EXPECT_TRUE(hmd->UseFixedView);
    // The tracker stands at x = 1 and z = 3, so the entries are 666.67 and 2000 scene units. They
    // are positive: this pose is used as it is, unlike the camera device's, which is inverted.
    EXPECT_NEAR(hmd->FixedView[3][0], 666.6666870117188, 1e-9);
    EXPECT_NEAR(hmd->FixedView[3][2], 3 * 666.6666870117188, 1e-9);
    EXPECT_EQ(hmd->FixedView[3][3], 1.0);
    EXPECT_EQ(Camera::FindOrInsert("MainView")->FixedView, hmd->FixedView);
}

TEST_F(VREyeRendering, ALostRuntimeEndsTheFrameWithALogLine) {
    ManualClock clock;
    // The added script line makes the runtime quit at 6000 ms on the manual clock, so the first
    // frame runs normally and the loss comes exactly when the clock is set.
    SteamVRWrapper& vr = SetUpWrapper(std::string(kScript) + "quit 6000\n");
    ASSERT_TRUE(vr.RenderFrame());
    clock.Set(6000);
    testsupport::LogCapture log;
    EXPECT_FALSE(vr.RenderFrame());
    EXPECT_TRUE(log.HasMessage("VR runtime lost: VR mode ends"));
    // Both submissions are from the first frame; the frame that found the runtime lost added none.
    EXPECT_EQ(vr::sim::Control().Records().submissions.size(), 2u);
}

TEST_F(VREyeRendering, RenderingBalancesTheMatrixCountAndRecordsTheRenderSize) {
    SteamVRWrapper& vr = SetUpWrapper();
    const std::int32_t pushes = GL::MatrixPushCount;
    ASSERT_TRUE(vr.RenderFrame());
    EXPECT_EQ(GL::MatrixPushCount, pushes);
    // The recorded size is that of an eye, the last view drawn.
    EXPECT_EQ(GL::CurrentRenderWidth, 640);
    EXPECT_EQ(GL::CurrentRenderHeight, 720);
}

TEST(VRPoseMatrices, PoseToMatrixTransposesAndScaleToSceneUnitsScalesOnlyTheTranslation) {
    vr::HmdMatrix34_t pose{};
    // Numbers the entries 1 to 12, so each value gives away its place: row 1, column 0 holds 4 + 0
    // + 1 = 5, and row 2, column 3 holds 8 + 3 + 1 = 12.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) pose.m[row][column] = float(row * 4 + column + 1);
    const glm::dmat4 m = PoseToMatrix(pose);
    EXPECT_EQ(m[0][1], 5.0) << "row 1, column 0";
    EXPECT_EQ(m[3][2], 12.0) << "the translation's z";
    EXPECT_EQ(m[0][3], 0.0);
    EXPECT_EQ(m[3][3], 1.0);
    const glm::dmat4 scaled = ScaleToSceneUnits(m);
    // The translation's x is row 0, column 3, thus 4 before scaling. The corner entry has to stay
    // 1, or the matrix would no longer be a plain change of place and direction.
    EXPECT_EQ(scaled[3][0], 4.0 * 666.6666870117188);
    EXPECT_EQ(scaled[3][3], 1.0);
    EXPECT_EQ(scaled[0], m[0]);
    EXPECT_EQ(scaled[2], m[2]);
}

TEST_F(VREyeRendering, TheEyesShowTheFloorBelowTheHorizonAndTheDomeAbove) {
    SteamVRWrapper& vr = SetUpWrapper();
    ASSERT_TRUE(vr.RenderFrame());
    std::vector<std::uint8_t> eyes[2];
    for (int eye = 0; eye < 2; ++eye) {
        eyes[eye] = TexturePixels(vr.GetEyeTexture(eye), 640, 720);
        int tintedBelow = 0, greyBelow = 0, floorAbove = 0, domeAbove = 0, clearAbove = 0;
        // Bottom row first; the head looks level, the projection is
        // symmetric: the horizon is the middle row.
        for (int row = 0; row < 720; ++row)
            for (int x = 0; x < 640; ++x) {
                const std::uint8_t* p = &eyes[eye][(std::size_t(row) * 640 + std::size_t(x)) * 4];
                const bool opaque = p[3] == 255;
                // The floor has a bluish part, with blue more than 8 above equal red and green,
                // and a grey part brighter than 100. The dome's grey lies between 60 and 68, so it
                // can't be counted as floor.
                const bool tinted = opaque && p[0] == p[1] && p[2] > p[0] + 8;
                const bool grey = opaque && p[0] == p[1] && p[1] == p[2] && p[0] > 100;
                const bool dome = p[0] == p[1] && p[1] == p[2] && p[0] >= 60 && p[0] <= 68;
                // Rows 358 to 362 count for neither side, because floor and dome may mix in the
                // pixels around the horizon at row 360.
                if (row < 358) {
                    tintedBelow += tinted;
                    greyBelow += grey;
                } else if (row > 362) {
                    floorAbove += tinted || grey;
                    domeAbove += dome;
                    clearAbove += p[3] == 0;
                }
            }
        EXPECT_GT(tintedBelow, 1000) << eye;
        EXPECT_GT(greyBelow, 1000) << eye;
        EXPECT_EQ(floorAbove, 0) << eye;
        EXPECT_GT(domeAbove, 50) << eye;
        // The dome leaves gaps: most of what is asked for above the horizon is fully clear pixels,
        // with just 50 or so of the dome's own.
        EXPECT_GT(clearAbove, 1000) << eye;
    }
    EXPECT_NE(eyes[0], eyes[1]) << "the eyes see from two places";
}

TEST_F(VREyeRendering, AnEyeWhosePoseAndSceneAreUnchangedIsNotDrawnAgainButStillSubmitted) {
    // The clock stands still, so no picture grows old on its own, and each redraw in the first
    // part comes from a change of pose or scene.
    ManualClock clock(1000);
    SteamVRWrapper& vr = SetUpWrapper("device 0 hmd\npacing immediate\npose 0 0 0 1.6 0 0 0 0\n");
    std::vector<std::uint64_t> drawn;
    const auto frame = [&] {
        EXPECT_TRUE(vr.RenderFrame());
        // The counter is a running total, so an equal neighbour in the list means a frame that
        // drew nothing, and a step of 2 means both eyes.
        drawn.push_back(vr.ViewsDrawn);
    };
    frame();
    const std::vector<std::uint8_t> first = TexturePixels(vr.GetEyeTexture(0), 640, 720);
    frame();
    EXPECT_EQ(TexturePixels(vr.GetEyeTexture(0), 640, 720), first) << "the kept picture is what the eye shows";
    vr::sim::Control().SetPose(0, Translation(0.0f, 1.6f, 0.1f));
    frame();
    frame();
    // A window shown in the scene.
    const std::shared_ptr<Control3D> shown = Control3D::Make<Control3D>(nullptr, glm::mat4(1.0f), -1);
    PrimaryControl3D::GetInstance()->AddChild(shown);
    frame();
    PrimaryControl3D::GetInstance()->RemoveChild(shown);
    frame();
    frame();
    // Traced: 2 for the first frame, still 2, then 4 once the head has moved, still 4, 6 with the
    // window added, 8 with it removed, still 8. Removing a window counts as a change just as
    // adding one does.
    EXPECT_EQ(drawn, (std::vector<std::uint64_t>{2, 2, 4, 4, 6, 8, 8}))
        << "first frame, still, head moved, still, window added, removed, still";
    EXPECT_EQ(vr::sim::Control().Records().submissions.size(), 14u) << "both eyes are submitted every frame";

    // A picture is drawn again once it is a second old and has been kept
    // for kEyeRefreshFrames frames, whichever comes last.
    // The still frame above was the first kept; two more make three.
    for (int kept = 2; kept < kEyeRefreshFrames; ++kept) frame();
    clock.Advance(kEyeRefreshMilliseconds + 1.0);
    frame();
    // The loop stopped one short of kEyeRefreshFrames and this frame supplies the last kept one.
    // Both conditions are therefore met for the next frame, which draws both eyes again.
    EXPECT_EQ(drawn.back(), 8u) << "a second old, kept for fewer frames than the refresh asks";
    frame();
    EXPECT_EQ(drawn.back(), 10u) << "a second old and kept long enough";
}

TEST_F(VREyeRendering, AHeadsetFrameNotYetDueLeavesTheWindowsFrameToGoOn) {
    // One headset frame a second, on a clock that stands still: after the
    // first frame the stand-in withholds its poses. The window's frames go
    // on meanwhile, each without a headset frame.
    ManualClock clock(1000);
    SteamVRWrapper& vr = SetUpWrapper("device 0 hmd\npacing 1\npose 0 0 0 1.6 0 0 0 0\n");
    ASSERT_TRUE(vr.RenderFrame());
    ASSERT_EQ(vr::sim::Control().Records().frames, 1u);
    // A frame that waited for the poses would wait for ever on this clock:
    // a watchdog moves it on by a headset frame every two seconds, so such
    // a wait ends and shows as a further headset frame.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            // Waits on the real clock, as the manual one doesn't move by itself. The short sleeps
            // let the thread notice `done` quickly, so the join doesn't take the full two seconds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) clock.Advance(1000);
        }
    });
    // Results are gathered here and checked after the join. An ASSERT that returned while the
    // watchdog was still running would destroy a joinable thread, which ends the whole program.
    bool allTrue = true;
    // RenderFrame stands to the left of &&, so it is called in every round, even after one has
    // returned false.
    for (int window = 0; window < 3; ++window) allTrue = vr.RenderFrame() && allTrue;
    const std::uint64_t framesMeanwhile = vr::sim::Control().Records().frames;
    const std::size_t submissionsMeanwhile = vr::sim::Control().Records().submissions.size();
    done = true;
    watchdog.join();
    EXPECT_TRUE(allTrue) << "the headset is still there";
    EXPECT_EQ(framesMeanwhile, 1u) << "no window frame waited for the headset's next frame";
    EXPECT_EQ(submissionsMeanwhile, 2u);

    // Once the headset's frame is due, the next window frame draws it.
    clock.Advance(1000);
    ASSERT_TRUE(vr.RenderFrame());
    // One more frame and two more submissions than before: the withheld frame is drawn once, with
    // nothing to catch up on for the window frames in between.
    EXPECT_EQ(vr::sim::Control().Records().frames, 2u);
    EXPECT_EQ(vr::sim::Control().Records().submissions.size(), 4u);
}
