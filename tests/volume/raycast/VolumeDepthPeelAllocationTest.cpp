// The ray caster's images: grow-only allocation of immutable textures on
// complete framebuffers, a too-large request that fails cleanly and is
// retried, the clear values, the release of every GL name, and the eye
// position of a view.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/GLState.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace {

// The format is the expected internal format; the clearing test also uses it to tell colour images
// from depth images.
struct Image {
    GLuint texture;
    GLenum format;
};

// Every texture of the instance with the format it must have.
std::vector<Image> Images(const VolumeDepthPeel& peel) {
    // Names are collected afresh on each call: an immutable texture cannot be resized, so a list
    // taken before the images grow no longer describes them.
    std::vector<Image> images;
    for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k) {
        const VolumeDepthPeel::PeelLayer& layer = peel.GetLayer(k);
        images.push_back({layer.depth, GL_DEPTH24_STENCIL8});
        images.push_back({layer.colour, GL_RGBA16F});
        images.push_back({layer.normal, GL_RGBA16F});
    }
    images.push_back({peel.GetNearBoundsDepth(), GL_DEPTH24_STENCIL8});
    images.push_back({peel.GetFarBoundsDepth(), GL_DEPTH24_STENCIL8});
    images.push_back({peel.GetRayCastDepth(), GL_DEPTH24_STENCIL8});
    images.push_back({peel.GetRayCastColour(), GL_RGBA16F});
    images.push_back({peel.GetRayCastNormal(), GL_RGBA16F});
    images.push_back({peel.GetOutputColour(), GL_RGBA16F});
    return images;
}

// The order is fixed, layers first, so that lists taken at different times can be compared as a
// whole.
std::vector<GLuint> Framebuffers(const VolumeDepthPeel& peel) {
    std::vector<GLuint> framebuffers;
    for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k) framebuffers.push_back(peel.GetLayer(k).framebuffer);
    framebuffers.insert(framebuffers.end(), {peel.GetNearBoundsFramebuffer(), peel.GetFarBoundsFramebuffer(),
                                             peel.GetRayCastFramebuffer(), peel.GetOutputFramebuffer()});
    return framebuffers;
}

// A failed query leaves the value at 0, which then shows up as a mismatch with the expected size
// or format.
GLint Level0(GLuint texture, GLenum what) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, what, &value);
    return value;
}

GLint Parameter(GLuint texture, GLenum what) {
    GLint value = 0;
    glGetTextureParameteriv(texture, what, &value);
    return value;
}

// Checks that every image has exactly this size, its expected format and a single immutable level,
// and that every framebuffer is complete. The fatal assertion for a zero name returns from this
// helper only; the calling test carries on after it.
void ExpectAllocated(const VolumeDepthPeel& peel, int width, int height) {
    EXPECT_EQ(peel.GetAllocatedWidth(), width);
    EXPECT_EQ(peel.GetAllocatedHeight(), height);
    for (const Image& image : Images(peel)) {
        ASSERT_NE(image.texture, 0u);
        EXPECT_EQ(Level0(image.texture, GL_TEXTURE_WIDTH), width);
        EXPECT_EQ(Level0(image.texture, GL_TEXTURE_HEIGHT), height);
        EXPECT_EQ(GLenum(Level0(image.texture, GL_TEXTURE_INTERNAL_FORMAT)), image.format);
        EXPECT_EQ(Parameter(image.texture, GL_TEXTURE_IMMUTABLE_FORMAT), GL_TRUE);
        EXPECT_EQ(Parameter(image.texture, GL_TEXTURE_IMMUTABLE_LEVELS), 1);
    }
    for (GLuint framebuffer : Framebuffers(peel))
        EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

GLint BoundFramebuffer() {
    // Starting from -1 keeps a failed query apart from the default framebuffer, whose name is 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

class VolumeDepthPeelAllocation : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // This is global state that a test below changes, so each test starts by setting it back
        // to the window's framebuffer.
        GL::DefaultFramebuffer = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

TEST_F(VolumeDepthPeelAllocation, FirstInitMakesEveryImageOnCompleteFramebuffers) {
    VolumeDepthPeel peel;
    EXPECT_EQ(peel.GetAllocatedWidth(), 0);
    // Width and height differ, so that a mix-up of the two would fail the size checks.
    ASSERT_TRUE(peel.Init(64, 32));
    ExpectAllocated(peel, 64, 32);
    for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k) {
        const VolumeDepthPeel::PeelLayer& layer = peel.GetLayer(k);
        EXPECT_EQ(layer.drawBuffers, (std::array<GLenum, 2>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}));
        GLint attached = 0;
        glGetNamedFramebufferAttachmentParameteriv(layer.framebuffer, GL_COLOR_ATTACHMENT1,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(GLuint(attached), layer.normal);
        // The combined attachment point can be queried only when depth and stencil are the same
        // image, so this also checks that one texture serves both.
        glGetNamedFramebufferAttachmentParameteriv(layer.framebuffer, GL_DEPTH_STENCIL_ATTACHMENT,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(GLuint(attached), layer.depth);
    }
    // Depth images are sampled texel by texel.
    const GLuint depth = peel.GetNearBoundsDepth();
    EXPECT_EQ(Parameter(depth, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(Parameter(depth, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(Parameter(depth, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(Parameter(depth, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // With intensity, a shader that samples the depth image gets the depth in all four components.
    EXPECT_EQ(Parameter(depth, GL_DEPTH_TEXTURE_MODE), GL_INTENSITY);
    for (const GLuint image : {peel.GetRayCastNormal(), peel.GetLayer(2).colour, peel.GetOutputColour()}) {
        EXPECT_EQ(Parameter(image, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(Parameter(image, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    }
    EXPECT_EQ(BoundFramebuffer(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each axis grows on its own to the largest size asked for so far, and a request that fits on both
// axes must leave the textures alone.
TEST_F(VolumeDepthPeelAllocation, SizeInsideTheAllocationKeepsEveryNameAndLargerGrowsPerAxis) {
    VolumeDepthPeel peel;
    ASSERT_TRUE(peel.Init(64, 32));
    std::vector<GLuint> names;
    for (const Image& image : Images(peel)) names.push_back(image.texture);
    const std::vector<GLuint> framebuffers = Framebuffers(peel);

    // The height equals the allocated one, so this also covers the limit: an equal size still
    // fits.
    ASSERT_TRUE(peel.Init(40, 32));
    std::vector<GLuint> after;
    for (const Image& image : Images(peel)) after.push_back(image.texture);
    EXPECT_EQ(after, names);

    // Only the height exceeds 64 x 32, so the width stays 64 and the result is 64 x 50. The next
    // request, 80 x 10, grows only the width and keeps the height, giving 80 x 50.
    ASSERT_TRUE(peel.Init(48, 50));
    ExpectAllocated(peel, 64, 50);
    EXPECT_EQ(Framebuffers(peel), framebuffers) << "framebuffers are made once";
    ASSERT_TRUE(peel.Init(80, 10));
    ExpectAllocated(peel, 80, 50);
}

TEST_F(VolumeDepthPeelAllocation, TooWideFailsCleanlyAndIsRetried) {
    VolumeDepthPeel peel;
    ASSERT_TRUE(peel.Init(32, 32));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The caller draws into a framebuffer of its own.
    GLuint target = 0;
    // It needs no attachments, since only its name is compared. A name other than 0 tells a
    // restored binding from one merely reset to the window.
    glCreateFramebuffers(1, &target);
    GL::DefaultFramebuffer = target;
    testsupport::LogCapture log;
    // One texel beyond the driver's own limit makes the allocation fail whatever that limit is.
    EXPECT_FALSE(peel.Init(largest + 1, 16));
    // The failed allocation may raise GL errors, and each call returns one and clears it. Left
    // pending, they would be reported by a later check that expects none.
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_TRUE(log.HasMessage("Failed VDP Init 1!"));
    // The recorded size must remain the old one; had it taken the failed width, later requests
    // would count as fitting images that were never made.
    EXPECT_EQ(peel.GetAllocatedWidth(), 32);
    EXPECT_EQ(peel.GetAllocatedHeight(), 32);
    EXPECT_EQ(BoundFramebuffer(), GLint(target)) << "the caller's framebuffer is bound again";

    // The next request allocates everything anew.
    GL::DefaultFramebuffer = 0;
    ASSERT_TRUE(peel.Init(40, 40));
    // Exactly 40 x 40 shows that the failed width was not carried into the per-axis maximum.
    ExpectAllocated(peel, 40, 40);
    glDeleteFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(VolumeDepthPeelAllocation, ClearLayersSetsTheStartingValues) {
    VolumeDepthPeel peel;
    ASSERT_TRUE(peel.Init(8, 4));
    // Something else in every image first.
    const float junk[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The upper 24 bits are depth and the lower 8 stencil: about half depth and stencil 128,
    // neither of which matches a cleared value.
    const GLuint middle = 0x80000080u;
    for (const Image& image : Images(peel)) {
        // Data for a clear must suit the texture's base format, so colour and depth-stencil images
        // take separate calls.
        if (image.format == GL_RGBA16F)
            glClearTexImage(image.texture, 0, GL_RGBA, GL_FLOAT, junk);
        else
            glClearTexImage(image.texture, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &middle);
    }
    peel.ClearLayers();
    for (const Image& image : Images(peel)) {
        if (image.format == GL_RGBA16F) {
            // Filled with -1 so that a readback that wrote nothing cannot pass for zeros.
            std::vector<float> texels(8 * 4 * 4, -1.0f);
            glGetTextureImage(image.texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * 4), texels.data());
            for (float v : texels) ASSERT_EQ(v, 0.0f) << "colour image " << image.texture;
            continue;
        }
        std::vector<GLuint> texels(8 * 4, 1u);
        glGetTextureImage(image.texture, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GLsizei(texels.size() * 4),
                          texels.data());
        // All bits set means depth 1 and stencil 255. Near bounds at 1 and far bounds at 0 make an
        // untouched pixel's ray start behind its end, which the CPU reference marcher treats as
        // empty when the eye is outside the volume.
        const GLuint expected = image.texture == peel.GetFarBoundsDepth() ? 0u : 0xFFFFFFFFu;
        for (GLuint v : texels) ASSERT_EQ(v, expected) << "depth image " << image.texture;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeDepthPeelAllocation, ReleaseDeletesEveryNameOnTheMainThread) {
    std::vector<GLuint> framebuffers, textures;
    {
        VolumeDepthPeel peel;
        ASSERT_TRUE(peel.Init(16, 16));
        // The names are copied out here because the object is gone by the time they are checked.
        framebuffers = Framebuffers(peel);
        for (const Image& image : Images(peel)) textures.push_back(image.texture);
    }
    // The queue is not run before these checks, so a release on the main thread has to delete at
    // once.
    for (GLuint framebuffer : framebuffers) EXPECT_FALSE(glIsFramebuffer(framebuffer));
    for (GLuint texture : textures) EXPECT_FALSE(glIsTexture(texture));

    // Let go of on a thread without a context: the main thread deletes.
    auto peel = std::make_unique<VolumeDepthPeel>();
    ASSERT_TRUE(peel->Init(16, 16));
    framebuffers = Framebuffers(*peel);
    // Joining ensures that the destructor has finished, so the names that still exist next are
    // waiting in the queue and not in a race with the thread.
    std::thread([&] { peel.reset(); }).join();
    for (GLuint framebuffer : framebuffers) EXPECT_TRUE(glIsFramebuffer(framebuffer)) << "not yet";
    // Runs the queued deletion on this thread, where the context is current.
    RenderTaskQueue::RunAll();
    for (GLuint framebuffer : framebuffers) EXPECT_FALSE(glIsFramebuffer(framebuffer));
}

TEST(EyePosition, IsTheInverseViewsTranslationOverW) {
    const glm::dvec3 eye(1.0, 2.0, 3.0);
    const glm::dmat4 view = glm::lookAt(eye, glm::dvec3(4.0, -1.0, 0.5), glm::dvec3(0.0, 0.0, 1.0));
    // The inverse view takes the camera's origin back to the scene, so its last column is the eye.
    const glm::dvec3 found = GetEyePosition(view);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(found[i], eye[i], 1e-12);
    // A view scaled as a whole (w included) names the same eye.
    const glm::dvec3 scaled = GetEyePosition(view * 2.0);
    // Doubling the view halves its inverse: the last column becomes (0.5, 1, 1.5, 0.5), and only
    // the division by w = 0.5 gives (1, 2, 3) again.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(scaled[i], eye[i], 1e-12);
}

}  // namespace
