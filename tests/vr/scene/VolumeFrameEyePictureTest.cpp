// The volume frame's picture in an eye, read back. The eye's upper half is
// red and its lower half blue: a scene with nothing in view leaves the eye
// as it was, and the scene's picture lands on the eye the way up it was
// drawn (through the eye's own camera, rows bottom first like the eye's).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>

#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "vr/scene/VolumeFrameScene.h"
#include "volume/raycast/VolumeDepthPeel.h"

using namespace controllertest;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class VolumeFrameEyePicture : public VolumeFrameScene {
protected:
    void SetUp() override {
        VolumeFrameScene::SetUp();
        area->SetRayCaster(std::make_shared<VolumeDepthPeel>());
        std::shared_ptr<Camera>& hmd = Camera::FindOrInsert("HMD");
        if (!hmd) hmd = std::make_shared<Camera>();
        eye = FrameBufferObject::Get("VolumeFrameTestEye", 1, kWidth, kHeight).lock();
        ASSERT_TRUE(eye && eye->id != 0);
        savedWidth = GL::CurrentRenderWidth;
        savedHeight = GL::CurrentRenderHeight;
    }
    void TearDown() override {
        GL::DefaultFramebuffer = 0;
        GL::DefaultDrawBuffer = GL_BACK;
        FrameBufferObject::BindDefault();
        GL::CurrentCell = GL::PackCell(0, 0);
        GL::CurrentRenderWidth = savedWidth;
        GL::CurrentRenderHeight = savedHeight;
        area->SetRayCaster(nullptr);
        VolumeFrameScene::TearDown();
    }

    // The eye as the eye pass leaves it before the volume frame: its
    // framebuffer is the default one, red above the middle row and blue
    // below it, the depth cleared.
    void PaintEye() const {
        eye->Bind();
        eye->SelectBuffer(0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, kHeight / 2, kWidth, kHeight / 2);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, kWidth, kHeight / 2);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        GL::DefaultFramebuffer = eye->id;
        GL::DefaultDrawBuffer = GL_COLOR_ATTACHMENT0;
        GL::CurrentRenderWidth = kWidth;
        GL::CurrentRenderHeight = kHeight;
        GL::CurrentCell = GL::PackCell(0, 0);
        glViewport(0, 0, kWidth, kHeight);
    }

    // The eye's pixel, rows counted from the bottom as OpenGL keeps them.
    std::array<float, 4> EyePixel(int x, int y) const {
        std::array<float, 4> rgba{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, eye->id);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }

    std::shared_ptr<FrameBufferObject> eye;
    std::int32_t savedWidth = 0, savedHeight = 0;
};

TEST_F(VolumeFrameEyePicture, WithNothingInViewTheEyeKeepsItsPicture) {
    PaintEye();
    frame->DrawContent(glm::mat4(1.0f));
    ASSERT_NE(frame->GetTexture(), 0u) << "the frame took the scene's picture";
    for (const int x : {2, kWidth / 2, kWidth - 3}) {
        const std::array<float, 4> top = EyePixel(x, kHeight - 3);
        const std::array<float, 4> bottom = EyePixel(x, 2);
        EXPECT_GT(top[0], 0.9f) << "x " << x << ": red stays above";
        EXPECT_LT(top[2], 0.1f) << "x " << x;
        EXPECT_GT(bottom[2], 0.9f) << "x " << x << ": blue stays below";
        EXPECT_LT(bottom[0], 0.1f) << "x " << x;
    }
}

// Without a ray caster the scene's framebuffer keeps what it holds: a
// picture with its upper half green and its lower half empty lands on the
// eye the same way up, green above the middle row and the eye's own blue
// below it.
TEST_F(VolumeFrameEyePicture, TheScenesPictureLandsOnTheEyeTheSameWayUp) {
    area->SetRayCaster(nullptr);
    const std::shared_ptr<FrameBufferObject> scene = FrameBufferObject::Get("HMD3D0", 1, kWidth, kHeight).lock();
    ASSERT_TRUE(scene && scene->id != 0);
    scene->Bind();
    scene->SelectBuffer(0, GL_COLOR_BUFFER_BIT, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    PaintEye();
    frame->DrawContent(glm::mat4(1.0f));
    ASSERT_EQ(frame->GetTexture(), scene->colorTextures[0]);
    const std::array<float, 4> top = EyePixel(kWidth / 2, kHeight - 3);
    const std::array<float, 4> bottom = EyePixel(kWidth / 2, 2);
    EXPECT_GT(top[1], 0.9f) << "the picture's upper half over the eye's upper half";
    EXPECT_LT(top[0], 0.1f);
    EXPECT_GT(bottom[2], 0.9f) << "the empty lower half leaves the eye's blue";
    EXPECT_LT(bottom[1], 0.1f);
}

}  // namespace
