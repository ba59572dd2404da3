// What an element's default cross-section draw puts into a slice view, read
// back: the filled cut of a closed mesh ringed black, the outline alone of
// an open one, the sides of the midline, the highlight and wireframe colours,
// a mesh the plane misses, a displacement volume, and the tiny phantom's
// heart and trachea.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/support/MeshArchiveFiles.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/crosssection/CrossSectionView.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/Shader.h"
#include "support/LogCapture.h"
#include "volume/elements/DisplacementUnit.h"

namespace crosssection {
namespace {

const Color Orange(230, 120, 40, 255);
const Color Black(0, 0, 0, 255);

class CrossSectionReadBack : public CrossSectionView {
protected:
    // Draws the elements as one group pass into the view.
    void DrawPass(const std::vector<Element*>& elements) {
        ElementGroup group("", false, ElementGroup::ToolRootUid);
        for (Element* element : elements) ElementGroup::AddElement(&group, element, false);
        ElementGroup::DrawHighlighted(&group, view);
        ExpectNoGLError("the cross-section pass");
    }

    // The disc about the pixel (column, row): its colour in the middle, the
    // outermost drawn pixel within one of the radius along each axis, the
    // fill running out to the ring, the ring in the outline colour.
    void ExpectDisc(const std::vector<Pixel>& pixels, int column, int row, double rx, double ry, const Color& fill,
                    const Color& ring, double tolerance = 1.0) {
        EXPECT_TRUE(At(pixels, column, row).Is(fill)) << "middle " << At(pixels, column, row).rgba.r;
        const int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : directions) {
            SCOPED_TRACE("direction " + std::to_string(d[0]) + ", " + std::to_string(d[1]));
            const double radius = d[0] != 0 ? rx : ry;
            const int outer = OuterExtent(pixels, column, row, d[0], d[1]);
            EXPECT_LE(std::abs(outer - radius), tolerance) << "outer pixel at " << outer;
            EXPECT_TRUE(ColourAt(pixels, column, row, d[0], d[1], outer - 1, outer, ring)) << "no ring at the edge";
            const int inner = int(std::floor(radius - tolerance)) - 2;
            for (int step = 0; step <= inner; ++step)
                ASSERT_TRUE(At(pixels, column + d[0] * step, row + d[1] * step).Is(fill)) << "fill at " << step;
        }
    }

    // An outline only: nothing inside, the ring in the colour at the radius.
    void ExpectRing(const std::vector<Pixel>& pixels, int column, int row, double radius, const Color& ring) {
        EXPECT_TRUE(At(pixels, column, row).Empty()) << "an open mesh is not filled";
        const int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : directions) {
            const int outer = OuterExtent(pixels, column, row, d[0], d[1]);
            EXPECT_LE(std::abs(outer - radius), 1.0) << "outer pixel at " << outer;
            ASSERT_GT(outer, 0);
            EXPECT_TRUE(ColourAt(pixels, column, row, d[0], d[1], outer - 1, outer, ring));
            for (int step = 0; step < int(radius) - 2; ++step)
                EXPECT_TRUE(At(pixels, column + d[0] * step, row + d[1] * step).Empty()) << "inside at " << step;
        }
    }
};

TEST_F(CrossSectionReadBack, ASphereCutThroughItsCentreIsADiscInItsColourRingedBlack) {
    // Centred on pixel (128, 128): world (0.5, 0.5).
    Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 60.0f), Orange, true, true);
    DrawPass({sphere});
    const std::vector<Pixel> pixels = ReadView("sphere-cut");
    ExpectDisc(pixels, 128, 128, 60.0, 60.0, Orange, Black);
    EXPECT_TRUE(At(pixels, 128 + 70, 128).Empty());
    EXPECT_GT(sphere->GetSamplesPassed(), 0u);
}

TEST_F(CrossSectionReadBack, ACubeCutIsASquareInItsColourRingedBlack) {
    Element* cube = Structure(Box({-39.5, -29.5, -20.0}, {40.5, 50.5, 20.0}), Orange, true, true);
    DrawPass({cube});
    const std::vector<Pixel> pixels = ReadView("cube-cut");
    // x from -39.5 to 40.5 about 0.5: 40 either way; y from -29.5 to 50.5.
    EXPECT_TRUE(At(pixels, 128 + 20, 128 + 30).Is(Orange));
    EXPECT_TRUE(At(pixels, 128 - 35, 128 - 25).Is(Orange));
    EXPECT_LE(std::abs(OuterExtent(pixels, 128, 128, 1, 0) - 40), 1);
    EXPECT_LE(std::abs(OuterExtent(pixels, 128, 128, -1, 0) - 40), 1);
    EXPECT_LE(std::abs(OuterExtent(pixels, 128, 128, 0, 1) - 50), 1);
    EXPECT_LE(std::abs(OuterExtent(pixels, 128, 128, 0, -1) - 30), 1);
    const int edge = OuterExtent(pixels, 128, 128, 1, 0);
    EXPECT_TRUE(ColourAt(pixels, 128, 128, 1, 0, edge - 1, edge, Black));
}

TEST_F(CrossSectionReadBack, AnOpenTubeGivesOnlyAnOutlineInItsColour) {
    Element* tube = Structure(OpenTube(0.5, 0.5, 40.0, -50.0, 50.0), Orange, true, true);
    ASSERT_FALSE(tube->GetSecondaryObject()->IsClosed());
    DrawPass({tube});
    const std::vector<Pixel> pixels = ReadView("open-tube-cut");
    ExpectRing(pixels, 128, 128, 40.0, Orange);
    for (const Pixel& pixel : pixels) ASSERT_FALSE(pixel.Is(Black)) << "an open mesh has no black outline";
}

// The patient's left is the larger x: a sphere on the midline shown on the
// left only fills the half right of the midline, drawn at the left opacity,
// and one shown on the right only the other half at the right opacity.
TEST_F(CrossSectionReadBack, ShownOnOneSideOnlyFillsThatSidesHalfWithItsOpacity) {
    struct Case {
        const char* name;
        bool left, right;
        int firstColumn, endColumn;  // the filled columns of row 128
        float alpha;
    };
    // Columns 0..127 hold x < 0, 128.. x > 0 (the patient's left).
    const Case cases[] = {{"left-only", true, false, 128, 128 + 50, 0.6f},
                          {"right-only", false, true, 128 - 50, 128, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearView();
        ElementDrawState state;
        state.leftOpacity = 0.6f;
        state.rightOpacity = 0.3f;
        Element::SetDrawState(state);
        Element* sphere = Structure(Sphere({0.0, 0.5, 0.0}, 60.0f), Orange, c.left, c.right);
        DrawPass({sphere});
        const std::vector<Pixel> pixels = ReadView(c.name);
        for (int column = c.firstColumn; column < c.endColumn; ++column) {
            const Pixel& p = At(pixels, column, 128);
            ASSERT_NEAR(p.rgba.a, c.alpha * 255.0f, 1.5f) << "column " << column;
            ASSERT_NEAR(p.rgba.r, Orange.r * c.alpha, 1.5f) << "column " << column;
            ASSERT_NEAR(p.rgba.g, Orange.g * c.alpha, 1.5f) << "column " << column;
        }
        const bool fillsRight = c.left;  // the larger x
        for (int column = 0; column < Side; ++column) {
            if ((column >= 128) == fillsRight) continue;
            ASSERT_TRUE(At(pixels, column, 128).Empty()) << "across the midline, column " << column;
        }
        EXPECT_GE(OuterExtent(pixels, 128, 128, fillsRight ? 1 : -1, 0), 59);
        Element::SetVisible(sphere, {.left = false, .right = false});
    }
}

TEST_F(CrossSectionReadBack, HiddenElementsOutlineInRedWhenHighlightedAndBlueForTheWireframeToggle) {
    struct Case {
        const char* name;
        bool highlighted;
        bool wireframe;
        Color ring;
    };
    const Case cases[] = {{"hidden-highlighted", true, false, Color(255, 0, 0, 255)},
                          {"hidden-wireframe", false, true, Color(0, 0, 255, 255)}};
    std::int32_t uid = 7510001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearView();
        // Filed under the wireframe parent uid.
        Element* filed = testsupport::FiledElement(uid++, elementdrawing::WireframeParentUid());
        Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 50.0f), Orange, false, false, filed);
        sphere->highlighted = c.highlighted;
        elementdrawing::SetWireframe(c.wireframe);
        DrawPass({sphere});
        const std::vector<Pixel> pixels = ReadView(c.name);
        ExpectRing(pixels, 128, 128, 50.0, c.ring);
        // Unclipped by the sides, though it is shown on neither.
        EXPECT_GE(OuterExtent(pixels, 128, 128, -1, 0), 49);
        EXPECT_GE(OuterExtent(pixels, 128, 128, 1, 0), 49);
    }
    // Neither highlighted nor taken by the toggle: nothing.
    ClearView();
    elementdrawing::SetWireframe(false);
    Element* hidden = Structure(Sphere({0.5, 0.5, 0.0}, 50.0f), Orange, false, false,
                                testsupport::FiledElement(uid, elementdrawing::WireframeParentUid()));
    DrawPass({hidden});
    for (const Pixel& pixel : ReadView("hidden")) ASSERT_TRUE(pixel.Empty());
}

TEST_F(CrossSectionReadBack, AHighlightedClosedMeshIsFilledBlueWithARedOutline) {
    Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 60.0f), Orange, true, true);
    sphere->highlighted = true;
    DrawPass({sphere});
    ExpectDisc(ReadView("highlighted-closed"), 128, 128, 60.0, 60.0, Color(25, 25, 255, 255), Color(255, 0, 0, 255));
}

// The program draws with line smoothing on; the outline must stay on the
// cut whether the element is shown, highlighted or only outlined.
TEST_F(CrossSectionReadBack, WithLineSmoothingOnTheOutlineStaysOnTheCut) {
    struct Case {
        const char* name;
        bool shown;
        bool highlighted;
    };
    const Case cases[] = {{"smooth-shown", true, false},
                          {"smooth-shown-highlighted", true, true},
                          {"smooth-hidden-highlighted", false, true}};
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.414f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearView();
        Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 50.0f), Orange, c.shown, c.shown);
        sphere->highlighted = c.highlighted;
        DrawPass({sphere});
        EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH)) << "the caller's smoothing comes back";
        const std::vector<Pixel> pixels = ReadView(c.name);
        int outside = 0;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column)
                if (std::hypot(column - 128.0, row - 128.0) > 53.0 && !At(pixels, column, row).Empty()) ++outside;
        EXPECT_EQ(outside, 0) << "pixels drawn away from the cut";
        EXPECT_GE(OuterExtent(pixels, 128, 128, 1, 0), 49);
        Element::SetVisible(sphere, {.left = false, .right = false});
        sphere->highlighted = false;
    }
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
}

TEST_F(CrossSectionReadBack, AMeshWhollyOnOneSideOfThePlaneDrawsNothingAndMakesNoQuery) {
    Element* above = Structure(Sphere({0.5, 0.5, 80.0}, 60.0f), Orange, true, true);
    Element* below = Structure(Box({-20.0, -20.0, -90.0}, {20.0, 20.0, -10.0}), Orange, true, true);
    DrawPass({above, below});
    for (const Pixel& pixel : ReadView("one-side")) ASSERT_TRUE(pixel.Empty());
    EXPECT_FALSE(above->HasQuery());
    EXPECT_FALSE(below->HasQuery());
    EXPECT_EQ(above->GetSamplesPassed(), 0u);
}

TEST_F(CrossSectionReadBack, ALinkedVolumeOfConstantDisplacementMovesTheDisc) {
    // 5 along x everywhere: texels hold fractions of the extent, 64.
    GLuint displacement = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &displacement);
    glTextureStorage3D(displacement, 1, GL_RGBA32F, 2, 2, 2);
    const float shift[4] = {5.0f / 64.0f, 0.0f, 0.0f, 0.0f};
    glClearTexImage(displacement, 0, GL_RGBA, GL_FLOAT, shift);
    Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 40.0f), Orange, true, true);

    const auto centreAndDisplace = [&](const char* name) {
        DrawPass({sphere});
        const std::vector<Pixel> pixels = ReadView(name);
        const double left = OuterExtent(pixels, 128, 128, -1, 0);
        const double right = OuterExtent(pixels, 128, 128, 1, 0);
        GLint shouldDisplace = -1;
        const std::shared_ptr<Shader> outline = ShaderManager::GetShader("Solid Cross Section");
        glGetUniformiv(outline->GetProgram(), outline->GetUniformLocation("ShouldDisplace"), &shouldDisplace);
        return std::pair{(right - left) / 2.0, shouldDisplace};
    };
    const auto [still, stillFlag] = centreAndDisplace("undisplaced");
    EXPECT_NEAR(still, 0.0, 0.5);
    EXPECT_EQ(stillFlag, 0);

    ClearView();
    ElementDrawState state;
    state.linkedVolume = displacement;
    state.extent = {64.0, 64.0, 64.0};
    Element::SetDrawState(state);
    const auto [moved, movedFlag] = centreAndDisplace("displaced");
    EXPECT_NEAR(moved, 5.0, 0.5);
    EXPECT_EQ(movedFlag, 1);
    glBindTextureUnit(PeelDisplacementUnit, 0);
    glDeleteTextures(1, &displacement);
}

TEST_F(CrossSectionReadBack, TheProgramsAreFetchedOnceWithTheirLogLines) {
    elementdrawing::ForgetCrossSectionShaders();
    const testsupport::LogCapture log;
    Element::MakeCrossSectionShaders();
    Element::MakeCrossSectionShaders();
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Make Shaders"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Shader Update Success"), 1);
    // And they draw: a sphere's cut is filled.
    Element* sphere = Structure(Sphere({0.5, 0.5, 0.0}, 30.0f), Orange, true, true);
    DrawPass({sphere});
    EXPECT_TRUE(At(ReadView("after-fetch"), 128, 128).Is(Orange));
}

TEST_F(CrossSectionReadBack, TheQueryOfAnElementFreedOnAnotherThreadIsDeletedOnTheMainThread) {
    // Not in the registry: freed by its owner.
    auto element = std::make_unique<Element>(7560001);
    Structure(Sphere({0.5, 0.5, 0.0}, 20.0f), Orange, true, true, element.get());
    made.pop_back();
    DrawPass({element.get()});
    const GLuint query = element->GetQueryId();
    ASSERT_EQ(glIsQuery(query), GL_TRUE);
    Element::DetachObject(element.get());
    // The shown list holds the elements it showed; this one is freed below,
    // and a later HideAll must not write into it.
    Element::HideAll();
    std::thread([&] { element.reset(); }).join();
    EXPECT_EQ(glIsQuery(query), GL_TRUE) << "no GL call on a thread without the context";
    RenderTaskQueue::RunAll();
    EXPECT_EQ(glIsQuery(query), GL_FALSE);
    ExpectNoGLError("deleting the query");
}

// The tiny phantom's heart (a closed ellipsoid about (66, 54, 48), semi-axes
// 15, 13, 17) and trachea (an open tube of radius 6 down x = 64, y = 50 from
// z = 118 to 84), read from its chest archive, drawn at two pixels a unit.
TEST_F(CrossSectionReadBack, TheTinyPhantomsHeartIsFilledAndItsTracheaOutlined) {
    const std::vector<MeshArchiveRecord> records =
        testsupport::ReadMeshArchive(String(phantom::Dir + "/Viewer/Data/Y2.zip.tiny"));
    const auto mesh = [&](std::int32_t uid) {
        for (const MeshArchiveRecord& record : records)
            if (record.uid == uid) return ComplexObject::Create(String(record.bytes));
        return ComplexObject::Pointer();
    };
    const auto colour = [](std::int32_t uid) {
        for (const auto& [key, s] : phantom::Manifest().get_child("structures")) {
            if (s.get<int>("uid") != uid) continue;
            std::vector<int> c;
            for (const auto& [k, v] : s.get_child("colour")) c.push_back(v.get_value<int>());
            return Color(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255);
        }
        return Color();
    };
    const ComplexObject::Pointer heartMesh = mesh(2000103), tracheaMesh = mesh(2000105);
    ASSERT_TRUE(heartMesh && tracheaMesh);
    ASSERT_TRUE(heartMesh->IsClosed());
    ASSERT_FALSE(tracheaMesh->IsClosed());
    Ortho(0.0, 128.0, 0.0, 128.0);

    Element::SetDrawState(CutAt(48.0));
    Element* heart = Structure(heartMesh, colour(2000103), true, true);
    DrawPass({heart});
    // The centre (66, 54) lands on pixel corner (132, 108): the disc spans
    // 30 pixels either way along x and 26 along y.
    const std::vector<Pixel> heartPixels = ReadView("tiny-heart");
    EXPECT_TRUE(At(heartPixels, 132, 108).Is(colour(2000103)));
    EXPECT_LE(std::abs(OuterExtent(heartPixels, 132, 108, 1, 0) + 1 - 30), 1);
    EXPECT_LE(std::abs(OuterExtent(heartPixels, 131, 108, -1, 0) + 1 - 30), 1);
    EXPECT_LE(std::abs(OuterExtent(heartPixels, 132, 108, 0, 1) + 1 - 26), 1);
    EXPECT_LE(std::abs(OuterExtent(heartPixels, 132, 107, 0, -1) + 1 - 26), 1);
    const int edge = OuterExtent(heartPixels, 132, 108, 1, 0);
    EXPECT_TRUE(ColourAt(heartPixels, 132, 108, 1, 0, edge - 1, edge, Black));

    ClearView();
    Element::SetDrawState(CutAt(100.0));
    Element* trachea = Structure(tracheaMesh, colour(2000105), true, true);
    DrawPass({heart, trachea});
    const std::vector<Pixel> tracheaPixels = ReadView("tiny-trachea");
    // About (64, 50): pixel corner (128, 100), radius 12 pixels.
    EXPECT_TRUE(At(tracheaPixels, 128, 100).Empty());
    EXPECT_LE(std::abs(OuterExtent(tracheaPixels, 128, 100, 1, 0) + 1 - 12), 1);
    EXPECT_LE(std::abs(OuterExtent(tracheaPixels, 127, 100, -1, 0) + 1 - 12), 1);
    int ring = 0;
    for (const Pixel& pixel : tracheaPixels) {
        ASSERT_FALSE(pixel.Is(Black)) << "the heart lies below the plane, the trachea is open";
        if (pixel.Is(colour(2000105))) ++ring;
    }
    // About the circumference, 2 pi 12.
    EXPECT_GT(ring, 50);
    EXPECT_LT(ring, 150);
}

}  // namespace
}  // namespace crosssection
