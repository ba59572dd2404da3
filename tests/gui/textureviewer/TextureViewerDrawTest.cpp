// What one viewer draws, read back: a colour texture upright at its aspect
// from the top-left corner, depth textures as grey by linear distance
// between the scene's planes, multisample textures through their programs,
// the middle slice of a 3D texture, and nothing for what cannot be shown.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <vector>

#include "gl/view/SceneNearFar.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/textureviewer/ViewerFixture.h"

using widgettest::IsColour;

namespace {

class ViewerDraw : public viewertest::ViewerFixture {
protected:
    // A multisample texture of 4 samples cleared through a framebuffer of
    // its own: colour when the format is a colour one, else depth.
    GLuint MakeClearedMultisample(GLenum internalFormat, bool depth, std::array<float, 4> colour, float depthValue) {
        GLuint name = 0;
        glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &name);
        Own(name);
        // Multisample storage takes no texel upload, so the clears below are what give the samples
        // their value.
        glTextureStorage2DMultisample(name, 4, internalFormat, 16, 16, GL_TRUE);
        GLuint framebuffer = 0;
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, name, 0);
        if (depth) {
            // With only a depth attachment there is no colour buffer to draw to, so the draw
            // buffer is set to none.
            glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
            glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depthValue);
        } else {
            glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, colour.data());
        }
        // The texture keeps its cleared contents when the framebuffer goes; it was handed to Own
        // above.
        glDeleteFramebuffers(1, &framebuffer);
        return name;
    }
};

// The grey of the depth programs for a stored depth: one minus the linear
// distance between the scene's planes.
float ReferenceGrey(float depth) {
    const float n = GL::SceneNearFar.nearDistance, f = GL::SceneNearFar.farDistance;
    // Takes the stored depth from 0..1 back to the -1..1 range of normalised device coordinates.
    const float zn = 2 * depth - 1;
    // The fraction is the eye distance divided by the far distance. Depth 0 gives zn = -1 and 1 -
    // n/f, almost white; depth 1 gives zn = 1 and exactly 0.
    return 1 - 2 * n / (f + n - zn * (f - n));
}

}  // namespace

TEST_F(ViewerDraw, ColourTextureIsDrawnUprightAtItsAspectFromTheTopLeftCorner) {
    // Bottom row red, green; top row blue, white.
    const GLuint texture = MakeRgbaTexture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    // The square texture fits 150 x 100 as a 100 x 100 picture, so its texel centres lie 25 and 75
    // from the corner, and x = 125 is inside the control but beside the picture.
    AddViewer(texture, 10, 20, 150, 100);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(20 + 25, 10 + 25), 0, 0, 255)) << "top left";
    EXPECT_TRUE(IsColour(WindowPixel(20 + 75, 10 + 25), 255, 255, 255)) << "top right";
    EXPECT_TRUE(IsColour(WindowPixel(20 + 25, 10 + 75), 255, 0, 0)) << "bottom left";
    EXPECT_TRUE(IsColour(WindowPixel(20 + 75, 10 + 75), 0, 255, 0)) << "bottom right";
    EXPECT_TRUE(IsColour(WindowPixel(20 + 125, 10 + 50), 0, 0, 0)) << "the square picture leaves the right third";
}

TEST_F(ViewerDraw, DepthTexturesShowGreyByLinearDistanceBetweenTheScenesPlanes) {
    // Stored depth is far from linear: with these planes 0.5 is still about 0.999 grey and 0.999
    // about 0.62, so the third value is the one that tests the middle of the curve.
    const std::vector<float> depths = {0.0f, 0.5f, 0.999f, 1.0f};
    const GLuint texture =
        MakeTexture(GL_DEPTH_COMPONENT32F, int(depths.size()), 1, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // A float target is needed for the 1e-4 tolerance, as 8-bit channels step by about 0.004.
    widgettest::OffscreenScreen screen(256, 256, GL_RGBA32F);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    // Four texels in a row fill 200 x 50 exactly, 50 pixels each, so texel i has its centre at x =
    // 50 * i + 25.
    AddViewer(texture, 0, 0, 200, 50);
    Redraw();
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const std::array<float, 4> pixel = screen.PixelFloats(int(i) * 50 + 25, 25);
        EXPECT_NEAR(pixel[0], ReferenceGrey(depths[i]), 1e-4) << "depth " << depths[i];
        EXPECT_EQ(pixel[0], pixel[1]);
        EXPECT_EQ(pixel[0], pixel[2]);
    }
    // A fixed number that does not pass through ReferenceGrey, so a change of the scene's planes
    // shows here even though both sides of the loop's comparison would move together.
    EXPECT_NEAR(screen.PixelFloats(25, 25)[0], 0.99939f, 1e-5) << "the near plane almost white";
    EXPECT_NEAR(screen.PixelFloats(175, 25)[0], 0.0f, 1e-4) << "the far plane black";
}

TEST_F(ViewerDraw, MultisampleColourTextureShowsItsColour) {
    // At 8 bits 0.2, 0.4 and 0.6 become 51, 102 and 153.
    const GLuint texture = MakeClearedMultisample(GL_RGBA8, false, {0.2f, 0.4f, 0.6f, 1.0f}, 0);
    AddViewer(texture, 10, 10, 64, 64);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(40, 40), 51, 102, 153));
}

TEST_F(ViewerDraw, MultisampleDepthTextureShowsGreyByLinearDistance) {
    struct Case {
        float depth;
        int grey;
    };
    // Depth 0 is about 0.99939 grey, which rounds to 255 in the 8-bit window.
    for (const Case& c : {Case{1.0f, 0}, Case{0.0f, 255}}) {
        const GLuint texture = MakeClearedMultisample(GL_DEPTH_COMPONENT32F, true, {}, c.depth);
        const auto viewer = AddViewer(texture, 10, 10, 64, 64);
        Redraw();
        EXPECT_TRUE(IsColour(WindowPixel(40, 40), c.grey, c.grey, c.grey)) << "depth " << c.depth;
        root->RemoveChild(viewer);
    }
}

TEST_F(ViewerDraw, ThreeDTextureShowsItsMiddleSlice) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    Own(texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    // Only level 0 is uploaded, and the default minifying filter wants mipmaps, without which the
    // texture would be incomplete. Nearest filtering also keeps neighbouring slices from mixing.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // One texel per slice: the middle of the depth range, 0.5 * 3 = 1.5, falls in slice 1, the
    // green one.
    const std::vector<viewertest::Rgba> slices = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, slices.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    AddViewer(texture, 10, 10, 64, 64);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(40, 40), 0, 255, 0));
}

TEST_F(ViewerDraw, WhatCannotBeShownDrawsNothingAndSetsNoTooltip) {
    struct Case {
        const char* name;
        GLenum internalFormat;  // 0: a name that is no texture
        int height;
        GLenum format;
        GLenum type;
    };
    for (const Case& c : {Case{"zero height", GL_RGBA8, 0, GL_RGBA, GL_UNSIGNED_BYTE},
                          Case{"compressed", GL_COMPRESSED_RED_RGTC1, 4, GL_RED, GL_UNSIGNED_BYTE}, Case{"no texture", 0, 0, 0, 0}}) {
        const GLuint texture = c.internalFormat ? MakeTexture(c.internalFormat, 4, c.height, c.format, c.type, nullptr)
                                                : 31000;
        const auto viewer = AddViewer(texture, 10, 10, 64, 64);
        // The mouse is put over the viewer so that an empty tooltip means no readout was made, not
        // that the mouse was elsewhere.
        MouseOver(viewer, 30, 30);
        Redraw();
        EXPECT_TRUE(IsColour(WindowPixel(40, 40), 0, 0, 0)) << c.name;
        EXPECT_EQ(viewer->GetTooltip(), "") << c.name;
        root->RemoveChild(viewer);
    }
}
