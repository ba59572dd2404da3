// A whole render read back: the target's rectangle receives the output
// (transparent black without a volume set) and keeps its depth and the rest
// of its picture; a headset eye's picture starts every layer, so nothing
// behind what it shows peels; a failed allocation leaves the target alone;
// renders inside the allocation keep every texture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "gl/window/GLState.h"
#include "support/GLTestWindow.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace {

// Renders VolumeDepthPeel into 64 x 64 offscreen pictures and reads back both the target and the
// peel's own layers. A test makes a Picture, calls the fixture's Render, optionally with a
// callback that draws quads, and then compares single pixels. GL::DefaultFramebuffer is shared
// state that selects what the layers start from: 0 for the window, or the framebuffer of an eye's
// picture. The fixture's one peel object keeps its textures between the renders of a test, which
// the allocation tests rely on.
constexpr int Side = 64;

// An RGBA8 picture with a depth-stencil buffer: a render target, or the eye
// a headset draws.
struct Picture {
    GLuint framebuffer = 0, colour = 0, depth = 0;

    // Needs a current GL context, so a Picture belongs in a test body, after SetUp. The storage
    // starts undefined; a test that expects old contents to survive must call Fill first.
    Picture() {
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
        glCreateRenderbuffers(1, &depth);
        glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, Side, Side);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        // A packed depth-stencil format goes on the combined attachment point, which also lets
        // Fill clear both parts in one call.
        glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~Picture() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
    }
    // A copy would delete the same GL names a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void Fill(const std::array<float, 4>& rgba, float depthValue) const {
        // Named clears leave the framebuffer bindings alone, but the scissor box and write masks
        // still apply to them.
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, rgba.data());
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depthValue, 0);
    }
    // Leaves the read binding at 0, whatever it was before. The draw binding is untouched, so a
    // test may still check it afterwards.
    std::array<int, 4> ColourAt(int x, int y) const {
        std::array<std::uint8_t, 4> pixel{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    float DepthAt(int x, int y) const {
        // No depth buffer holds -1, so a read that fails cannot pass for a real depth.
        float value = -1.0f;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return value;
    }
};

// A full-view quad at window depth `depth` through the peel program.
void DrawQuad(float depth, const std::array<float, 3>& colour) {
    // Locations come from CurrentProgramId while glUniform writes to the program in use, so this
    // must run inside the mesh callback, where the two are the same. A name the program lacks
    // gives location -1, which GL ignores.
    const GLuint program = CurrentProgramId;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "Alignment"), 1, GL_FALSE, identity);
    glUniform4f(glGetUniformLocation(program, "SolidColor"), colour[0], colour[1], colour[2], 1.0f);
    glUniform1f(glGetUniformLocation(program, "Opacity"), 1.0f);
    glUniform1i(glGetUniformLocation(program, "ShowLeftSide"), 1);
    glUniform1i(glGetUniformLocation(program, "ShowRightSide"), 1);
    // Under an ortho view of -10..10, window depth d lies at z = 10 - 20 d.
    const float z = 10.0f - 20.0f * depth;
    // The corners span the ortho view exactly. Depth 0.25 gives z = 5, 0.5 gives 0 and 0.75 gives
    // -5, so a larger z is nearer the viewer.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(0, 0, z);
    glVertex3f(Side, 0, z);
    glVertex3f(Side, Side, z);
    glVertex3f(0, Side, z);
    glEnd();
}

class VolumeDepthPeelRender : public testing::Test {
protected:
    // The window call comes first because the GL calls below need a context. The peel member is
    // constructed before this runs.
    void SetUp() override {
        testsupport::TestWindow();
        GL::DefaultFramebuffer = 0;
        VolumeDepthPeel::SetScene({});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel in x and y; the z range of -10 to 10 is what DrawQuad's depth formula
        // is built on.
        glOrtho(0.0, Side, 0.0, Side, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        // The headset test leaves this naming a framebuffer that its Picture has already deleted,
        // so it is reset before the next test.
        GL::DefaultFramebuffer = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_DEPTH_TEST);
    }

    // Width and height may be smaller than the picture, which is how the tests tell the rectangle
    // from its surroundings. An empty callback adds no meshes.
    void Render(const Picture& target, int width, int height, const VolumeDepthPeel::MeshCallback& meshes = {}) {
        peel.Render(target.framebuffer, width, height, nullptr, glm::dmat4(1.0), meshes);
    }

    std::array<float, 4> LayerColour(int layer, int x, int y) const {
        std::array<float, 4> texel{};
        // Reads one texel without binding the texture. The 16 is the buffer size in bytes, four
        // floats; GL refuses the read if it is too small.
        glGetTextureSubImage(peel.GetLayer(layer).colour, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, 16, texel.data());
        return texel;
    }
    float LayerDepth(int layer, int x, int y) const {
        float value = -1.0f;
        glGetTextureSubImage(peel.GetLayer(layer).depth, 0, x, y, 0, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, 4,
                             &value);
        return value;
    }

    VolumeDepthPeel peel;
};

TEST_F(VolumeDepthPeelRender, WithoutAVolumeSetTheRectangleTurnsTransparentBlack) {
    Picture target;
    target.Fill({1.0f, 0.0f, 0.0f, 1.0f}, 0.3f);
    // The rectangle covers x 0 to 39 and y 0 to 29 from the bottom left, so (39, 29) is its last
    // pixel, while (45, 5) lies to its right and (5, 35) above it.
    Render(target, 40, 30);
    EXPECT_EQ(target.ColourAt(5, 5), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(target.ColourAt(39, 29), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(target.ColourAt(45, 5), (std::array<int, 4>{255, 0, 0, 255})) << "outside the rectangle";
    EXPECT_EQ(target.ColourAt(5, 35), (std::array<int, 4>{255, 0, 0, 255})) << "outside the rectangle";
    EXPECT_NEAR(target.DepthAt(5, 5), 0.3f, 1e-6) << "colour only";
    GLint bound = -1;
    // This query returns the draw binding, which the read-backs above do not change, so it shows
    // what Render left.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the default framebuffer is bound again";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeDepthPeelRender, RendersInsideTheAllocationKeepEveryTexture) {
    Picture target;
    Render(target, Side, Side);
    const VolumeDepthPeel::PeelLayer first = peel.GetLayer(0);
    const GLuint output = peel.GetOutputColour(), nearBounds = peel.GetNearBoundsDepth();
    // Narrower and shorter than the first render, so it fits in the 64 x 64 textures; the
    // allocated width must stay 64 and not shrink to 32.
    Render(target, 32, 48);
    EXPECT_EQ(peel.GetLayer(0).colour, first.colour);
    EXPECT_EQ(peel.GetLayer(0).depth, first.depth);
    EXPECT_EQ(peel.GetOutputColour(), output);
    EXPECT_EQ(peel.GetNearBoundsDepth(), nearBounds);
    EXPECT_EQ(peel.GetAllocatedWidth(), Side);
}

TEST_F(VolumeDepthPeelRender, HeadsetEyeStartsEveryLayerAndHidesWhatLiesBehind) {
    Picture eye;
    // An opaque white picture at depth 0.4.
    eye.Fill({1.0f, 1.0f, 1.0f, 1.0f}, 0.4f);
    GL::DefaultFramebuffer = eye.framebuffer;
    Picture target;
    // Drawn out of depth order, so the peel has to sort them. Red at 0.75 and green at 0.5 lie
    // behind the eye's 0.4; blue at 0.25 is the one quad in front.
    Render(target, Side, Side, [](const glm::dmat4&) {
        DrawQuad(0.75f, {1, 0, 0});
        DrawQuad(0.25f, {0, 0, 1});
        DrawQuad(0.5f, {0, 1, 0});
    });
    // In front of the eye's picture: the blue quad; then the copy itself.
    const std::array<float, 4> blue = LayerColour(0, 20, 20);
    EXPECT_NEAR(blue[2], 1.0f, 1e-3);
    EXPECT_NEAR(blue[0] + blue[1], 0.0f, 1e-3);
    EXPECT_NEAR(LayerDepth(0, 20, 20), 0.25f, 1e-5);
    for (int layer = 1; layer < VolumeDepthPeel::LayerCount; ++layer) {
        EXPECT_EQ(LayerColour(layer, 20, 20), (std::array<float, 4>{1, 1, 1, 1})) << "layer " << layer;
        EXPECT_NEAR(LayerDepth(layer, 20, 20), 0.4f, 1e-5) << "layer " << layer;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeDepthPeelRender, WindowAsDefaultStartsTheLayersCleared) {
    Picture target;
    // One quad fills layer 0 and leaves nothing for layer 1, which keeps its cleared colour of
    // zero and depth of 1.
    Render(target, Side, Side, [](const glm::dmat4&) { DrawQuad(0.5f, {0, 1, 0}); });
    EXPECT_EQ(LayerColour(0, 20, 20), (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(LayerColour(1, 20, 20), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(LayerDepth(1, 20, 20), 1.0f);
}

TEST_F(VolumeDepthPeelRender, FailedAllocationLeavesTheTargetAlone) {
    Picture target;
    target.Fill({0.0f, 0.0f, 1.0f, 1.0f}, 0.5f);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // One texel wider than GL allows, so the texture storage cannot be created.
    Render(target, largest + 1, Side);
    // The failed allocation may record several errors; they are drained so that they do not
    // surface in a later glGetError check.
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_EQ(target.ColourAt(5, 5), (std::array<int, 4>{0, 0, 255, 255}));
    // A width of 0 records that nothing is allocated, so the next render tries again instead of
    // drawing into missing textures.
    EXPECT_EQ(peel.GetAllocatedWidth(), 0);
    // Retried at the next render.
    Render(target, Side, Side);
    EXPECT_EQ(peel.GetAllocatedWidth(), Side);
    EXPECT_EQ(target.ColourAt(5, 5), (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
