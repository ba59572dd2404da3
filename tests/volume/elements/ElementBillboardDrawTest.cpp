// The billboard's geometry and its two drawing passes, read back from a
// 128 x 128 view looking down z (one unit per pixel, the origin in the
// middle): the fade with the centre's distance from the cutting plane, the
// texel alphas of the 3D pass, and the corners the picture lands on.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BillboardPictures.h"
#include "gl/textures/FrameBufferObject.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"

namespace {

using billboardtest::MakePicture;
using billboardtest::MakePlainPicture;

// Both the view's width and height in pixels and the width of the orthographic box in units. At
// relies on the two being equal, since it turns a scene point into a pixel by adding Side / 2 and
// nothing else.
constexpr int Side = 128;
// Pi / 180, because glm::rotate takes radians: 20.0 * Degrees is about 0.349.
// SetBillboardAlignment takes its tilt and rotation in degrees and needs no such factor.
constexpr double Degrees = 0.017453292519943295;

// Each test places a picture with Billboard, wipes buffer 1 with Clear, sets the cutting plane
// through Element's static draw state, runs one pass and samples the result through Read and At.
// The draw state and the GL matrices are shared beyond one test, so SetUp and TearDown both reset
// them.
class BillboardDraw : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        view = FrameBufferObject::Get("BillboardTestView", 2, Side, Side).lock();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, so
        // TearDown must not use view.
        ASSERT_TRUE(view && view->id != 0);
        glViewport(0, 0, Side, Side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Maps x and y from -64 to 64 onto the 128 pixels. The depth range reaches to both sides
        // of z = 0, so pictures lying at the origin are not clipped.
        glOrtho(-Side / 2.0, Side / 2.0, -Side / 2.0, Side / 2.0, -1000.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The passes' own alphas, unblended.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // The draw state is static and would otherwise carry over a plane or model matrix from
        // whatever drew before.
        Element::SetDrawState({});
        Clear(glm::vec4(0.0f));
    }
    void TearDown() override {
        Element::SetDrawState({});
        // The fixture holds plain pointers and does not delete the elements, so it hides them to
        // keep them out of later drawing.
        for (Element* element : made) Element::SetVisible(element, {.left = false, .right = false});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        FrameBufferObject::BindDefault();
    }

    // The clear colour has to be set before SelectBuffer, which does the clearing when given the
    // clear bits. It is context-wide state, so it goes back to transparent black afterwards.
    void Clear(const glm::vec4& colour) {
        view->Bind();
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        view->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        FrameBufferObject::BindDefault();
    }

    // A shown billboard of the picture with the placement and blend.
    Element* Billboard(const String& picture, const glm::dvec3& offset, const glm::dvec2& scale, float strength,
                       float opacity, const glm::dmat4& orientation = glm::dmat4(1.0), double rotation = 0.0) {
        Element* element = Element::CreateCustom("Drawn billboard");
        made.push_back(element);
        Element::SetBillboardImage(element, picture);
        Element::SetBillboardBlend(element, strength, opacity);
        // The tilt stays 0, so with orientations about z the picture remains parallel to the plane
        // that PlaneAt describes and its fragments share one distance.
        Element::SetBillboardAlignment(element, orientation, offset, scale, 0.0, rotation);
        Element::SetVisible(element, {.left = true, .right = true});
        return element;
    }

    // A plane through (0, 0, z) facing +z, so a picture centred on the origin lies |z| away from
    // it. The position has w = 1 and the normal w = 0, as a point and a direction need under a 4 x
    // 4 matrix.
    static ElementDrawState PlaneAt(double z, const glm::dmat4& model = glm::dmat4(1.0)) {
        ElementDrawState state;
        state.planePosition = {0.0, 0.0, z, 1.0};
        state.planeNormal = {0.0, 0.0, 1.0, 0.0};
        state.modelMatrix = model;
        return state;
    }

    // The 3D pass into the view's buffer 1.
    void DrawSolid(Element* element) {
        view->Bind();
        // No clear bits this time: what Clear left in the buffer must survive, as the discarded
        // texels are recognised by the background showing through.
        view->SelectBuffer(1, 0, 1.0f);
        // CallUpdate takes no target, unlike CallDraw, and so draws into whatever is bound; the
        // view must be bound and its buffer selected first.
        element->CallUpdate();
        FrameBufferObject::BindDefault();
    }

    // Buffer 1 as floats, bottom row first, saved as pictures/<name>.png.
    std::vector<glm::vec4> Read(const std::string& name) {
        // A vec4 is four packed floats and a row is 128 x 16 = 2048 bytes, a multiple of every
        // pack alignment, so glReadPixels fills the vector without gaps.
        std::vector<glm::vec4> pixels(std::size_t(Side) * Side);
        view->Bind();
        // The read buffer belongs to the bound framebuffer, so this has to follow Bind.
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_FLOAT, pixels.data());
        FrameBufferObject::BindDefault();
        std::vector<std::uint8_t> bytes;
        // Only the saved picture is clamped and rounded, 0.5 becoming 128; the caller gets the
        // floats as they were read.
        for (const glm::vec4& p : pixels)
            for (int c = 0; c < 4; ++c) bytes.push_back(std::uint8_t(std::lround(std::clamp(p[c], 0.0f, 1.0f) * 255.0f)));
        EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath(name + ".png"), Side, Side, bytes));
        return pixels;
    }

    // The pixel under the scene point (x, y).
    static const glm::vec4& At(const std::vector<glm::vec4>& pixels, double x, double y) {
        // x = 0 falls in column 64 and x = -64 in column 0. A point off the view is clamped to the
        // nearest edge pixel instead of failing, so tests should sample inside -64..64.
        const int column = std::clamp(int(std::floor(x + Side / 2.0)), 0, Side - 1);
        const int row = std::clamp(int(std::floor(y + Side / 2.0)), 0, Side - 1);
        // A reference into the caller's vector. With a temporary from Read it is valid only until
        // the end of the full expression, which is enough inside one EXPECT.
        return pixels[std::size_t(row) * Side + std::size_t(column)];
    }

    std::shared_ptr<FrameBufferObject> view;
    std::vector<Element*> made;
};

// The half-float view keeps three decimals.
constexpr float Tolerance = 2e-3f;

// Whether a pixel holds the colour, as the half-float view keeps it.
bool Holds(const glm::vec4& pixel, const glm::vec4& colour) {
    // Compares channel by channel, so alpha has to match as closely as the colours.
    return glm::all(glm::lessThanEqual(glm::abs(pixel - colour), glm::vec4(Tolerance)));
}

}  // namespace

// The cases with two steps give another result if the steps are swapped. Scaled then rotated, (1,
// 0, 0) becomes (2, 0, 0) and then (0, -2, 0); the other order would end at (0, -1, 0). Rotated
// then tilted, it becomes (0, -1, 0) and then (0, 0, 1); tilted first, it would end at (0, -1, 0).
TEST(BillboardGeometry, TheMatrixTranslatesTurnsTiltsRotatesAndScalesInThatOrder) {
    testsupport::TestWindow();
    struct Case {
        const char* name;
        glm::dmat4 orientation;
        glm::dvec3 offset;
        glm::dvec2 scale;
        // Both in degrees, and handed to SetBillboardAlignment in this order.
        double tilt, rotation;
        glm::dvec3 point, expected;
    };
    const std::vector<Case> cases = {
        {"tilt turns y towards -z", glm::dmat4(1.0), {}, {1, 1}, 90, 0, {0, 1, 0}, {0, 0, -1}},
        {"rotation turns x towards -y", glm::dmat4(1.0), {}, {1, 1}, 0, 90, {1, 0, 0}, {0, -1, 0}},
        {"scale leaves z", glm::dmat4(1.0), {}, {2, 3}, 0, 0, {1, 1, 1}, {2, 3, 1}},
        {"scaled before rotated", glm::dmat4(1.0), {}, {2, 1}, 0, 90, {1, 0, 0}, {0, -2, 0}},
        {"rotated before tilted", glm::dmat4(1.0), {}, {1, 1}, 90, 90, {1, 0, 0}, {0, 0, 1}},
        {"the orientation's inverse, then the offset", glm::translate(glm::dmat4(1.0), {10, 0, 0}), {1, 2, 3},
         {1, 1}, 0, 0, {0, 0, 0}, {-9, 2, 3}},
    };
    const String picture = MakePlainPicture(2, 2, glm::vec4(1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element* element = Element::CreateCustom("Billboard geometry");
        Element::SetBillboardImage(element, picture);
        Element::SetBillboardAlignment(element, c.orientation, c.offset, c.scale, c.tilt, c.rotation);
        const glm::dvec4 moved = element->GetBillboardMatrix() * glm::dvec4(c.point, 1.0);
        // The sine and cosine of a right angle are not exact in doubles, so the zeros come out
        // only nearly zero.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], c.expected[i], 1e-12) << i;
    }
}

TEST(BillboardGeometry, CornersAreThePictureInTexelsCarriedThroughBothMatricesAndZeroWithoutATexture) {
    testsupport::TestWindow();
    Element* element = Element::CreateCustom("Billboard corners");
    Element::SetBillboardImage(element, MakePlainPicture(6, 4, glm::vec4(1.0f)));
    Element::SetBillboardAlignment(element, glm::dmat4(1.0), {10, 20, 30}, {2, 0.5}, 0, 0);
    EXPECT_EQ(element->GetBillboardImageSize(), glm::dvec2(6, 4));
    // Doubles z after the billboard's own matrix, which takes the offset's 30 to 60. In x the half
    // width 3 x 2 = 6 around 10 gives 4 and 16; in y the half height 2 x 0.5 = 1 around 20 gives
    // 19 and 21.
    const glm::dmat4 a = glm::scale(glm::dmat4(1.0), {1, 1, 2});
    const std::array<glm::vec4, 4> corners = element->GetBillboardCorners(a);
    // Lower left, lower right, upper left, upper right: (+-3 x 2, +-2 x 0.5).
    const glm::vec4 expected[4] = {{4, 19, 60, 1}, {16, 19, 60, 1}, {4, 21, 60, 1}, {16, 21, 60, 1}};
    // Exact comparison holds because these are small whole numbers, which floats represent
    // exactly.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(corners[std::size_t(i)], expected[i]) << i;

    Element* unknown = Element::CreateCustom("Billboard corners without texture");
    Element::SetBillboardImage(unknown, "No such billboard texture");
    // Even w is 0 here, which tells a missing texture from a real corner, whose w is 1.
    for (const glm::vec4& corner : unknown->GetBillboardCorners(a)) EXPECT_EQ(corner, glm::vec4(0.0f));
    EXPECT_EQ(unknown->GetBillboardImageSize(), glm::dvec2(0.0));
}

// A white picture parallel to the plane: every fragment lies at the centre's
// distance d from it, so its alpha is the "Opacity" uniform, opacity x
// min(1 / d, 1), times the shader's own fade min(1, d^-0.33).
TEST_F(BillboardDraw, TheSlicePassFadesWithTheCentresDistanceAndStopsBeyondFive) {
    struct Case {
        const char* name;
        double distance;
        double uniformFactor;  // min(1 / d, 1); 0: nothing drawn
    };
    // 5.0 and 5.1 stand on either side of the cutoff, and -2.0 must fade just as 2.0 does, since
    // only the size of the distance counts.
    const std::vector<Case> cases = {
        {"on-the-plane", 0.0, 1.0}, {"two-units", 2.0, 0.5}, {"five-units", 5.0, 0.2}, {"beyond-five", 5.1, 0.0},
        {"below-the-plane", -2.0, 0.5}};
    const float opacity = 0.8f;
    // 8 texels scaled by 4 cover -16..16 on both axes. Hence the 1024 samples, the probe at 15
    // still inside and the one at 17 outside.
    const String picture = MakePlainPicture(8, 8, glm::vec4(1.0f), "white");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element* element = Billboard(picture, {0, 0, 0}, {4, 4}, 0.0f, opacity);
        Clear(glm::vec4(0.0f));
        Element::SetDrawState(PlaneAt(c.distance));
        element->CallDraw(view);
        const std::uint32_t samples = element->GetSamplesPassed();
        const std::vector<glm::vec4> pixels = Read(std::string("billboard-slice-") + c.name);
        if (c.uniformFactor == 0.0) {
            // The element is new in each case, so a zero count cannot be confused with one left by
            // an earlier draw.
            EXPECT_EQ(samples, 0u) << "no query ran";
            EXPECT_EQ(At(pixels, 0, 0), glm::vec4(0.0f));
            continue;
        }
        // On the plane p is 0 and the fade must stay 1, so the division happens only above 1. At
        // two units p is about 1.257 and the alpha 0.8 x 0.5 / 1.257, about 0.318.
        const double p = std::pow(std::abs(c.distance), 0.33);
        const double expected = opacity * c.uniformFactor * (p > 1.0 ? 1.0 / p : 1.0);
        EXPECT_EQ(samples, 32u * 32u) << "the picture covers 32 x 32 pixels";
        EXPECT_NEAR(At(pixels, 0, 0).a, expected, Tolerance);
        EXPECT_NEAR(At(pixels, 15, -15).a, expected, Tolerance);
        EXPECT_NEAR(At(pixels, 0, 0).r, 1.0f, Tolerance);
        EXPECT_EQ(At(pixels, 17, 0), glm::vec4(0.0f)) << "outside the picture";
    }
}

TEST_F(BillboardDraw, AHiddenBillboardDrawsNothingInEitherPass) {
    Element* element = Billboard(MakePlainPicture(8, 8, glm::vec4(1.0f)), {0, 0, 0}, {2, 2}, 0.0f, 1.0f);
    Element::SetVisible(element, {.left = false, .right = false});
    Element::SetDrawState(PlaneAt(0.0));
    element->CallDraw(view);
    EXPECT_EQ(element->GetSamplesPassed(), 0u);
    DrawSolid(element);
    // Both passes went into the same buffer, so this one reading covers the two of them.
    EXPECT_EQ(At(Read("billboard-hidden"), 0, 0), glm::vec4(0.0f));
    // The highlight overrides the hidden state in the 3D pass, the one checked here.
    element->highlighted = true;
    DrawSolid(element);
    EXPECT_NEAR(At(Read("billboard-hidden-highlighted"), 0, 0).a, 1.0f, Tolerance) << "highlighted draws";
    element->highlighted = false;
}

// A texel shows with alpha max(strength, min(r + g + b, 1)) x opacity; one
// of 0.01 or less is discarded whatever the strength.
TEST_F(BillboardDraw, TheSolidPassRaisesDimTexelsToTheStrengthAndDiscardsBlackOnes) {
    // The channel sums are 0.3, 0, 1.5 and 0.009: one that strength can raise, one black, one
    // capped at 1 and one just under the discard limit.
    const glm::vec4 texels[4] = {{0.1f, 0.1f, 0.1f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
                                 {0.004f, 0.003f, 0.002f, 1.0f}};
    const String picture = MakePicture(4, 1, [&](int x, int) { return texels[x]; }, "texels");
    // Neither black nor transparent, so a discarded fragment differs from one written with zeros.
    const glm::vec4 background(0.2f, 0.3f, 0.4f, 0.5f);
    const float opacity = 0.6f;
    for (const float strength : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(strength);
        // Four texels of 16 x 16 units side by side over x = -32..32.
        Element* element = Billboard(picture, {0, 0, 0}, {16, 16}, strength, opacity);
        Clear(background);
        DrawSolid(element);
        const std::vector<glm::vec4> pixels =
            Read("billboard-texels-strength-" + std::to_string(int(std::lround(strength * 10))));
        // Samples at x = -24, -8, 8 and 24, eight units from the nearest texel border, so
        // neighbouring texels do not disturb the reading.
        const auto centre = [&](int texel) { return At(pixels, -24.0 + 16.0 * texel, 0.0); };
        // With opacity 0.6 the three strengths give 0.18, 0.3 and 0.6. The red below stays 0.1
        // throughout, as strength raises the alpha and not the colour.
        EXPECT_NEAR(centre(0).a, std::max(strength, 0.3f) * opacity, Tolerance);
        EXPECT_NEAR(centre(0).r, 0.1f, Tolerance);
        EXPECT_TRUE(Holds(centre(1), background)) << "black";
        EXPECT_NEAR(centre(2).a, opacity, Tolerance) << "bright: alpha 1";
        EXPECT_NEAR(centre(2).g, 0.5f, Tolerance);
        EXPECT_TRUE(Holds(centre(3), background)) << "at most 0.01";
    }
}

// Both passes put the picture's corners where GetBillboardCorners says,
// upright (the picture's first row at the top).
TEST_F(BillboardDraw, ThePictureLandsOnItsCornersUprightInBothPasses) {
    // Red rows on top and blue below show a vertical flip, and the unequal sides show swapped
    // axes.
    const String picture = MakePicture(10, 6, [](int, int y) {
        return y < 3 ? glm::vec4(1.0f, 0.0f, 0.0f, 1.0f) : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    });
    const glm::dmat4 orientation = glm::rotate(glm::dmat4(1.0), 20.0 * Degrees, {0.0, 0.0, 1.0});
    const glm::dmat4 model =
        glm::rotate(glm::translate(glm::dmat4(1.0), {3.0, 2.0, 0.0}), 10.0 * Degrees, {0.0, 0.0, 1.0});
    for (const bool slice : {true, false}) {
        SCOPED_TRACE(slice ? "slice" : "solid");
        // All the turns are about z and add up: the rotation gives -15 degrees, the orientation's
        // inverse -20 and the model +10, so the picture of 40 x 30 units lies 25 degrees
        // clockwise.
        Element* element = Billboard(picture, {5, -7, 0}, {4, 5}, 0.0f, 1.0f, orientation, 15.0);
        Clear(glm::vec4(0.0f));
        // The plane passes through the picture, so the slice pass does not fade it and both passes
        // can share the alpha limits below. GetBillboardCorners must get this same model matrix.
        Element::SetDrawState(PlaneAt(0.0, model));
        if (slice) {
            element->CallDraw(view);
        } else {
            DrawSolid(element);
        }
        const std::vector<glm::vec4> pixels = Read(slice ? "billboard-corners-slice" : "billboard-corners-solid");
        const std::array<glm::vec4, 4> corners = element->GetBillboardCorners(model);
        // Corners 0 and 3, lower left and upper right, are diagonal opposites, so their mean is
        // the centre.
        const glm::dvec2 middle = (glm::dvec2(corners[0]) + glm::dvec2(corners[3])) / 2.0;
        for (const glm::vec4& corner : corners) {
            const glm::dvec2 outward = glm::normalize(glm::dvec2(corner) - middle);
            // Steps 2.5 pixels along the diagonal to either side of the corner, which leaves room
            // for rasterisation at the turned edges.
            const glm::dvec2 inside = glm::dvec2(corner) - 2.5 * outward;
            const glm::dvec2 outside = glm::dvec2(corner) + 2.5 * outward;
            EXPECT_GT(At(pixels, inside.x, inside.y).a, 0.5f) << corner.x << ", " << corner.y;
            EXPECT_EQ(At(pixels, outside.x, outside.y).a, 0.0f) << corner.x << ", " << corner.y;
        }
        const glm::dvec2 top = (glm::dvec2(corners[2]) + glm::dvec2(corners[3])) / 2.0;
        const glm::dvec2 bottom = (glm::dvec2(corners[0]) + glm::dvec2(corners[1])) / 2.0;
        // A fifth of the way from edge to centre is 3 of 15 units, well away from the red and blue
        // border that runs through the middle.
        const glm::dvec2 nearTop = top + 0.2 * (middle - top), nearBottom = bottom + 0.2 * (middle - bottom);
        EXPECT_GT(At(pixels, nearTop.x, nearTop.y).r, 0.9f) << "first rows at the top";
        EXPECT_GT(At(pixels, nearBottom.x, nearBottom.y).b, 0.9f);
    }
}
