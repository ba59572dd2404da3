// Setting up and shutting down the headset runtime wrapper on the stand-in:
// the eye targets, the compositor's settings, the faults, and the process's
// wrapper pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "gl/view/Viewport.h"
#include "support/LogCapture.h"
#include "vr/runtime/VRWrapper.h"
#include "VRTestRuntime.h"

namespace {

// The value starts at -1 so that a failed query matches no expected value. The query names the
// texture directly and leaves the bindings as they are.
GLint LevelParameter(GLuint texture, GLenum name) {
    GLint value = -1;
    glGetTextureLevelParameteriv(texture, 0, name, &value);
    return value;
}

// Filter and mipmap range belong to the whole texture, so no level is passed here.
GLint TextureParameter(GLuint texture, GLenum name) {
    GLint value = -1;
    glGetTextureParameteriv(texture, name, &value);
    return value;
}

}  // namespace

using VRWrapperSetUp = VRRuntimeFixture;

TEST_F(VRWrapperSetUp, WithoutTheVariableNoHeadsetIsAvailableAndSetUpFails) {
    EXPECT_FALSE(IsVRAvailable());
    testsupport::LogCapture log;
    // This local hides the fixture's wrapper, which stays empty, so TearDown has nothing to shut
    // down. The calls below must also be harmless on a wrapper whose set-up failed.
    SteamVRWrapper wrapper;
    EXPECT_FALSE(wrapper.SetupContext());
    EXPECT_EQ(wrapper.System, nullptr);
    EXPECT_TRUE(log.HasMessage("Unable to init VR runtime: Installation Not Found (100)"));
    EXPECT_FALSE(wrapper.RenderFrame());
    wrapper.Shutdown();
}

TEST_F(VRWrapperSetUp, TheStandInMakesTheHeadsetAvailable) {
    ASSERT_TRUE(vr::sim::Control().Load(kScript));
    EXPECT_TRUE(IsVRAvailable());
}

TEST_F(VRWrapperSetUp, EyeTargetsHaveTheRuntimeSizeAndCameraViewsHalfTheWindow) {
    SteamVRWrapper& vr = SetUpWrapper();
    EXPECT_EQ(vr.GetRenderSize(), std::make_pair(640, 720));
    struct Expected {
        int eye;
        GLint width, height;
    };
    // Eyes 0 and 1 take the runtime's 640 x 720. The camera views -2 and -1 take half the window,
    // rounded down: 1281 / 2 = 640 and 721 / 2 = 360.
    for (const Expected& expected : {Expected{0, 640, 720}, Expected{1, 640, 720}, Expected{-2, 640, 360},
                                     Expected{-1, 640, 360}}) {
        const GLuint resolve = vr.GetEyeTexture(expected.eye);
        ASSERT_NE(resolve, 0u) << expected.eye;
        EXPECT_EQ(LevelParameter(resolve, GL_TEXTURE_WIDTH), expected.width) << expected.eye;
        EXPECT_EQ(LevelParameter(resolve, GL_TEXTURE_HEIGHT), expected.height) << expected.eye;
        EXPECT_EQ(LevelParameter(resolve, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8) << expected.eye;
        EXPECT_EQ(TextureParameter(resolve, GL_TEXTURE_MIN_FILTER), GL_LINEAR) << expected.eye;
        // The texture has no mipmaps, so its range ends at level 0.
        EXPECT_EQ(TextureParameter(resolve, GL_TEXTURE_MAX_LEVEL), 0) << expected.eye;
    }
    for (const EyeTarget& target : vr.EyeTargets) {
        EXPECT_EQ(LevelParameter(target.DepthTexture, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH24_STENCIL8);
        EXPECT_EQ(LevelParameter(target.ColorTexture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
        for (GLuint texture : {target.DepthTexture, target.ColorTexture}) {
            // Depth and colour need the same sample count and the same fixed sample locations, or
            // the render framebuffer checked below would not be complete.
            EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_SAMPLES), 4);
            EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_FIXED_SAMPLE_LOCATIONS), GL_TRUE);
        }
        EXPECT_EQ(glCheckNamedFramebufferStatus(target.RenderFramebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(glCheckNamedFramebufferStatus(target.ResolveFramebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    EXPECT_EQ(vr.GetEyeResolveFramebuffer(1), vr.EyeTargets[1].ResolveFramebuffer);
    // Camera views have a texture but no resolve framebuffer to hand out here, so the answer is 0,
    // as it is for the texture of the unknown eye 2.
    EXPECT_EQ(vr.GetEyeResolveFramebuffer(-1), 0u);
    EXPECT_EQ(vr.GetEyeTexture(2), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VRWrapperSetUp, SetUpSeatsTheSpaceOnceForcesReprojectionAndAsksFrameTimingOnce) {
    SetUpWrapper();
    const vr::sim::StandInRecords records = vr::sim::Control().Records();
    // Comparing the whole list also checks the count: a second request, even for the same space,
    // would fail.
    EXPECT_EQ(records.trackingSpaces, std::vector<vr::ETrackingUniverseOrigin>{vr::TrackingUniverseSeated});
    EXPECT_EQ(records.zeroPoseResets, 1);
    EXPECT_EQ(records.reprojectionForcedOn, 1);
    EXPECT_EQ(records.frameTimingRequests, 1);
}

TEST_F(VRWrapperSetUp, EyeMatricesComeFromTheRuntimeAndTheCameraProjectionFollowsEyeZero) {
    SteamVRWrapper& vr = SetUpWrapper();
    // The runtime's row-major projection, transposed: -1 sits in column 2, row 3.
    EXPECT_EQ(vr.EyeProjection[0][2][3], -1.0);
    EXPECT_EQ(vr.EyeProjection[0][3][2], vr.EyeProjection[1][3][2]);
    EXPECT_NE(vr.EyeProjection[0][3][2], 0.0);
    // Column 3 holds the translation. The left eye sits 0.032 to the left of the head's centre, so
    // going from head to eye shifts by +0.032, and the right eye is the mirror of that. The
    // tolerance covers the step from the runtime's floats to doubles.
    EXPECT_NEAR(vr.EyeFromHead[0][3][0], 0.032, 1e-7);
    EXPECT_NEAR(vr.EyeFromHead[1][3][0], -0.032, 1e-7);
    EXPECT_EQ(vr.CameraProjection, vr.EyeProjection[0]);
    EXPECT_EQ(vr.CameraOffset, glm::dmat4(1.0));
}

TEST_F(VRWrapperSetUp, AnInitErrorIsLoggedAndTheProgramGoesOnWithoutVR) {
    // The number in the fault line is the error that VR_Init reports, and it comes back in the
    // logged text.
    ASSERT_TRUE(vr::sim::Control().Load(std::string(kScript) + "fault init 105\n"));
    testsupport::LogCapture log;
    SteamVRWrapper vr;
    EXPECT_FALSE(vr.SetupContext());
    EXPECT_EQ(vr.System, nullptr);
    EXPECT_TRUE(log.HasMessage("Unable to init VR runtime: Interface Not Found (105)"));
    EXPECT_EQ(vr.GetEyeTexture(0), 0u);
    vr.Shutdown();
}

TEST_F(VRWrapperSetUp, AMissingCompositorPrintsBothLinesAndShutdownFreesTheEyeTargets) {
    ASSERT_TRUE(vr::sim::Control().Load(std::string(kScript) + "fault no-compositor\n"));
    SteamVRWrapper vr;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(vr.SetupContext());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Compositor initialization failed. See log file for details\n"
              "SteamVRWrapper::SetupContext - Failed to initialize VR Compositor!\n");
    // The names are copied because they are needed after Shutdown to ask GL whether the objects
    // are gone. The textures exist although set-up failed, since the eye targets are made before
    // the compositor is asked for.
    const EyeTarget eye0 = vr.EyeTargets[0];
    EXPECT_TRUE(glIsTexture(eye0.ResolveTexture));
    vr.Shutdown();
    for (GLuint texture : {eye0.DepthTexture, eye0.ColorTexture, eye0.ResolveTexture})
        EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebuffer(eye0.RenderFramebuffer));
    EXPECT_EQ(vr.System, nullptr);
    // Set-up failed halfway with the runtime already started, and it must still be ended exactly
    // once.
    EXPECT_EQ(vr::sim::Control().Records().shutdownCalls, 1);
}

TEST_F(VRWrapperSetUp, ShutdownIsIdempotentAndEndsTheRuntimeOnce) {
    SteamVRWrapper& vr = SetUpWrapper();
    vr.Shutdown();
    // The second call must find nothing left to end, and TearDown makes a third.
    vr.Shutdown();
    EXPECT_FALSE(vr.Running);
    EXPECT_EQ(vr.System, nullptr);
    EXPECT_EQ(vr::sim::Control().Records().shutdownCalls, 1);
    EXPECT_EQ(vr.GetEyeTexture(0), 0u);
}

TEST_F(VRWrapperSetUp, TheDepthBufferFollowsTheSelectedCellColumn) {
    SteamVRWrapper& vr = SetUpWrapper();
    struct Case {
        int column;
        int eye;
    };
    // Only column 0 selects eye 0. The others, the negative camera view columns included, use the
    // depth of eye 1.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-2, 1}, Case{-1, 1}}) {
        GL::CurrentCell = GL::PackCell(c.column, 0);
        EXPECT_EQ(vr.GetEyeDepthBuffer(), vr.EyeTargets[std::size_t(c.eye)].DepthTexture) << c.column;
    }
    // CurrentCell is a global that TearDown does not restore, so the test puts it back.
    GL::CurrentCell = 0;
}

TEST_F(VRWrapperSetUp, ResetsRestoreTheOffsetsUnderThePoseLock) {
    SteamVRWrapper& vr = SetUpWrapper();
    // Three different values, none of them the identity, make it visible if one of the resets is
    // missed.
    vr.TrackerOffset = glm::dmat4(2.0);
    vr.CameraOffset = glm::dmat4(3.0);
    vr.CameraProjection = glm::dmat4(4.0);
    // The resets run on a second thread while this one waits without holding the lock. The join
    // also makes their writes visible to the checks below.
    std::thread other([&] {
        vr.ResetTrackerOffset();
        vr.ResetHMDPose();
    });
    other.join();
    EXPECT_EQ(vr.TrackerOffset, glm::dmat4(1.0));
    EXPECT_EQ(vr.CameraOffset, glm::dmat4(1.0));
    EXPECT_EQ(vr.CameraProjection, vr.EyeProjection[0]);
}

TEST(VRWrapperPointer, ReadersOnOtherThreadsSeeTheWrapperOrNothing) {
    ASSERT_EQ(GetVRWrapper(), nullptr);
    const auto wrapper = std::make_shared<SteamVRWrapper>();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                // The copy shares ownership, so the wrapper stays alive for this reader even when
                // the pointer is released right after.
                const std::shared_ptr<VRWrapperBase> copy = GetVRWrapper();
                if (copy) {
                    EXPECT_EQ(copy, wrapper);
                    ++seen;
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        SetVRWrapper(wrapper);
        ReleaseVRWrapper();
    }
    // The loop above ends with the pointer released. Setting it once more guarantees that a reader
    // can see it, or the wait for the first sighting might never end.
    SetVRWrapper(wrapper);
    while (seen == 0) std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers) reader.join();
    ReleaseVRWrapper();
    EXPECT_EQ(GetVRWrapper(), nullptr);
    // The count is exact only because all readers have been joined. One owner left means that
    // neither a reader nor the global pointer kept a copy.
    EXPECT_EQ(wrapper.use_count(), 1);
}
