// Frames drawn into an offscreen target and read back (one pixel a
// millimetre): the texture fitted onto the panel keeping its proportions,
// turned by the flip, over the whole viewport in screen mode, and a
// multisample texture on the program's fixed 2 x 2 m quad.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "vr/controls/ControlTestSupport.h"
#include "vr/panels/Frame3D.h"
#include "vr/panels/PanelTarget.h"

using namespace controltest;
using namespace paneltest;

namespace {

// Four bytes with no padding, so a vector of these can be passed to glTexImage2D as GL_RGBA with
// GL_UNSIGNED_BYTE. Rows of 4-byte texels also meet GL's default unpack alignment of 4 at whatever
// width.
struct Rgba8 {
    std::uint8_t r, g, b, a;
};

// A texture of four quadrants: lower left blue, lower right green, upper
// left red, upper right white (rows from the bottom, as GL stores them).
GLuint QuadrantTexture(int width, int height) {
    std::vector<Rgba8> texels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The halves split at the integer middle: for 1024 x 512 the right half starts at x =
            // 512 and the upper half at y = 256.
            const bool right = x >= width / 2, upper = y >= height / 2;
            texels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                upper ? (right ? Rgba8{255, 255, 255, 255} : Rgba8{255, 0, 0, 255})
                      : (right ? Rgba8{0, 255, 0, 255} : Rgba8{0, 0, 255, 255});
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Just level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
    // the texture would be incomplete and could not be sampled properly. Nearest filtering also
    // keeps the quadrant colours from mixing at their borders.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A 4 x 4 texture: opaque red in the lower two rows, transparent blue above.
GLuint HalfTransparentTexture() {
    std::vector<Rgba8> texels(16);
    // The index runs along rows of four from the bottom: 0 to 7 are rows 0 and 1, 8 to 15 are rows
    // 2 and 3. The transparent half still holds blue, so drawing that ignored alpha would show up
    // as blue.
    for (int i = 0; i < 16; ++i) texels[std::size_t(i)] = i < 8 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 0};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A 4-sample 64 x 64 texture cleared to opaque red; the target's own
// framebuffer is bound again afterwards.
GLuint RedMultisampleTexture() {
    // Remembered because the caller has already made its target; ending on framebuffer 0 instead
    // would send the frame's drawing elsewhere than the pixels read back.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    // Texels of a multisample texture cannot be uploaded from memory, so it is filled by clearing
    // it through a framebuffer. It has no filter settings either, hence no glTexParameteri calls.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA8, 64, 64, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour belongs to the context, not the framebuffer; left at red it would colour
    // later clears.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Deleted after the other framebuffer is bound, since deleting a bound one drops the binding
    // to 0. The texture survives and belongs to the caller.
    glDeleteFramebuffers(1, &framebuffer);
    return texture;
}

// Owns the textures the tests create: they pass through Keep and are deleted together in TearDown,
// also when an assertion ends a test early.
class FramePicture : public SimulatedHands {
protected:
    void TearDown() override {
        if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
        SimulatedHands::TearDown();
    }
    // Takes ownership and returns the same name, so a texture can be created, kept and given to a
    // frame in one expression. A name must be kept once, as the list is not checked for
    // duplicates.
    GLuint Keep(GLuint texture) {
        textures.push_back(texture);
        return texture;
    }
    std::vector<GLuint> textures;
};

}  // namespace

// The reference is a Menu3D of the same size and colour rather than fixed values, so the test does
// not depend on how a panel is shaded.
TEST_F(FramePicture, WithoutATextureOnlyThePanelIsDrawn) {
    // Samples outlive the first target, which is destroyed at the end of the block before the
    // second is made.
    std::vector<std::uint8_t> plain;
    {
        PanelTarget target;
        auto panel = Control3D::Make<Menu3D>(nullptr, glm::mat4(1.0f));
        panel->Size = glm::vec2(0.3f, 0.3f);
        panel->Color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
        panel->Draw(glm::mat4(1.0f));
        target.ReadBack("frame-plain-panel");
        for (int y = 0; y < target.Size(); y += 7)
            for (int x = 0; x < target.Size(); x += 7) {
                const Pixel p = target.At(x, y);
                plain.insert(plain.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b), std::uint8_t(p.a)});
            }
    }
    PanelTarget target;
    auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
    frame->Size = glm::vec2(0.3f, 0.3f);
    frame->Color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    frame->Draw(glm::mat4(1.0f));
    target.ReadBack("frame-texture-0");
    // Steps by four bytes per sampled pixel in the same y, x order and stride of 7 as the filling
    // loop, so plain[i] to plain[i + 3] are the same pixel of the reference. A pixel counts once
    // however many channels differ.
    std::size_t i = 0;
    int differing = 0;
    for (int y = 0; y < target.Size(); y += 7)
        for (int x = 0; x < target.Size(); x += 7, i += 4) {
            const Pixel p = target.At(x, y);
            differing += p.r != plain[i] || p.g != plain[i + 1] || p.b != plain[i + 2] || p.a != plain[i + 3];
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(frame->GetTexture(), 0u);
}

TEST_F(FramePicture, AWideTextureOnASquareFrameKeepsItsProportions) {
    // 1100 pixels hold the 1 m frame, 1000 pixels, with a margin of 50 on each side for the
    // outside probes.
    PanelTarget target(1100);
    auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
    frame->Size = glm::vec2(1.0f, 1.0f);
    frame->SetTexture(Keep(QuadrantTexture(1024, 512)));
    EXPECT_EQ(frame->GetTextureTarget(), GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(frame->GetTextureSize(), (std::array<std::int32_t, 3>{1024, 512, 1}));
    // DrawContent draws the picture without the panel behind it; Draw would also fill the bands
    // above and below, and their alpha could not be tested for 0.
    frame->DrawContent(glm::mat4(1.0f));
    target.ReadBack("frame-1024x512-on-1x1");
    // 1 m x 0.5 m about the centre (550, 550): x 50 to 1050, y 300 to 800.
    EXPECT_GT(target.At(53, 303).a, 0) << "inside the lower left corner";
    EXPECT_GT(target.At(1046, 796).a, 0) << "inside the upper right corner";
    // The probes at y 296 and 803 catch stretching: a picture filling the whole square would run
    // from y 50 to 1050 and cover both. Staying three or four pixels off the edges leaves room for
    // rounding.
    for (const auto& [x, y] : {std::pair{46, 550}, std::pair{1053, 550}, std::pair{550, 296}, std::pair{550, 803}})
        EXPECT_EQ(target.At(x, y).a, 0) << "outside at " << x << "," << y;
    // The proportion is 2 to 1, so the full width of 1 m leaves a height of 0.5 m: half extents
    // 0.5 and 0.25. Both are exact in binary, which allows comparing with EXPECT_EQ. Index 2 is
    // the corner diagonally opposite index 0.
    const std::array<glm::vec4, 4> c = frame->GetTextureCorners(glm::mat4(1.0f));
    EXPECT_EQ(c[0], glm::vec4(-0.5f, -0.25f, 0.0f, 1.0f));
    EXPECT_EQ(c[2], glm::vec4(0.5f, 0.25f, 0.0f, 1.0f));
}

TEST_F(FramePicture, TheFlipTurnsThePictureUpsideDownAndNotSideways) {
    struct Case {
        bool flip;
        Pixel lowerLeft, lowerRight, upperLeft, upperRight;
    };
    const Pixel red{255, 0, 0, 255}, white{255, 255, 255, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // Without the flip the texture's upper row (red, white) appears at the bottom of the panel;
    // with it the picture stands as stored, blue and green below. A sideways swap would put white
    // or green at the lower left instead.
    for (const Case& c : {Case{false, red, white, blue, green}, Case{true, blue, green, red, white}}) {
        PanelTarget target;
        auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
        frame->Size = glm::vec2(0.3f, 0.3f);
        frame->SetTexture(Keep(QuadrantTexture(8, 8)));
        frame->Flip = c.flip;
        frame->DrawContent(glm::mat4(1.0f));
        target.ReadBack(c.flip ? "frame-flipped" : "frame-not-flipped");
        const std::string what = c.flip ? "flipped, " : "not flipped, ";
        // The picture spans 50 to 350 in both directions.
        ExpectNear(target.At(100, 100), c.lowerLeft.r, c.lowerLeft.g, c.lowerLeft.b, 255, 2, what + "lower left");
        // Quadrants meet at 200, so probes at 100 and 300 lie well inside one colour each.
        ExpectNear(target.At(300, 100), c.lowerRight.r, c.lowerRight.g, c.lowerRight.b, 255, 2, what + "lower right");
        ExpectNear(target.At(100, 300), c.upperLeft.r, c.upperLeft.g, c.upperLeft.b, 255, 2, what + "upper left");
        ExpectNear(target.At(300, 300), c.upperRight.r, c.upperRight.g, c.upperRight.b, 255, 2, what + "upper right");
    }
}

TEST_F(FramePicture, ScreenModeCoversTheViewportAndKeepsTheEyesPixelsUnderAlphaZero) {
    for (const bool flip : {false, true}) {
        PanelTarget target;
        // Green stands for an eye image already rendered; it must survive wherever the texture's
        // alpha is 0.
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
        // At 1 cm and moved 5 m aside, the frame would miss the target if it were drawn as a
        // panel, so a filled viewport shows that neither size nor matrix was used.
        frame->Size = glm::vec2(0.01f, 0.01f);
        frame->ScreenMode = true;
        frame->Flip = flip;
        frame->SetTexture(Keep(HalfTransparentTexture()));
        // Far off to the side: screen mode ignores the matrix.
        frame->DrawContent(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 5.0f, 0.0f)));
        target.ReadBack(flip ? "frame-screen-flipped" : "frame-screen");
        // Unflipped, the texture's lower, red rows land at the bottom of the viewport (y = 3).
        // That is the reverse of panel mode, where the unflipped picture has the texture's upper
        // rows at the bottom.
        const int red = flip ? 396 : 3, green = flip ? 3 : 396;
        for (const int x : {3, 200, 396}) {
            ExpectNear(target.At(x, red), 255, 0, 0, 255, 0, "the opaque half at x " + std::to_string(x));
            ExpectNear(target.At(x, green), 0, 255, 0, 255, 0, "the eye's pixels at x " + std::to_string(x));
        }
    }
}

TEST_F(FramePicture, AMultisampleTextureOnThePanelCoversTwoByTwoMetresWhateverTheSize) {
    PanelTarget target;
    auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
    // Fitting the square texture into this size would give a picture about 30 pixels wide, 185 to
    // 215, and the probes at 103 and 296 would miss it.
    frame->Size = glm::vec2(0.05f, 0.03f);
    frame->SetTexture(Keep(RedMultisampleTexture()));
    EXPECT_EQ(frame->GetTextureTarget(), GLenum(GL_TEXTURE_2D_MULTISAMPLE));
    EXPECT_EQ(frame->GetTextureSize(), (std::array<std::int32_t, 3>{64, 64, 1}));
    // At a tenth of the size the 2 m square spans 0.2 m: 100 to 300.
    frame->DrawContent(glm::scale(glm::mat4(1.0f), glm::vec3(0.1f)));
    target.ReadBack("frame-multisample-panel");
    for (const auto& [x, y] : {std::pair{103, 103}, std::pair{296, 296}, std::pair{200, 200}})
        ExpectNear(target.At(x, y), 255, 0, 0, 255, 0, "inside at " + std::to_string(x) + "," + std::to_string(y));
    for (const auto& [x, y] : {std::pair{96, 200}, std::pair{303, 200}, std::pair{200, 96}, std::pair{200, 303}})
        EXPECT_EQ(target.At(x, y).a, 0) << "outside at " << x << "," << y;
}

TEST_F(FramePicture, OtherTextureKindsDrawNothing) {
    PanelTarget target;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    Keep(texture);
    // The first bind fixes the kind of a texture name, which is what the frame reports after
    // SetTexture.
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 4, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_3D, 0);
    auto frame = Control3D::Make<Frame3D>(nullptr, glm::mat4(1.0f));
    frame->Size = glm::vec2(0.3f, 0.3f);
    frame->SetTexture(texture);
    EXPECT_EQ(frame->GetTextureTarget(), GLenum(GL_TEXTURE_3D));
    EXPECT_EQ(frame->GetTextureSize(), (std::array<std::int32_t, 3>{4, 4, 4}));
    // Both modes draw into the same target with no clear between them, so one read-back covers
    // panel and screen mode.
    for (const bool screen : {false, true}) {
        frame->ScreenMode = screen;
        frame->DrawContent(glm::mat4(1.0f));
    }
    target.ReadBack("frame-3d-texture");
    int lit = 0;
    for (int y = 0; y < target.Size(); y += 5)
        for (int x = 0; x < target.Size(); x += 5) lit += target.At(x, y).a != 0;
    EXPECT_EQ(lit, 0);
}
