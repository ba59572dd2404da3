// The one-pass peel through fragment lists against the peel layer by layer:
// on crowded, crossing and coincident surfaces (also more of them than the
// sort keeps), over initial content, with lists too small to begin with and
// with a draw of another program, every layer's colour, normal and stored
// depth come out the same.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "support/GLTestWindow.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/support/PeelQuads.h"
#include "volume/support/PeelWindow.h"

namespace {

using peelquads::DrawQuad;
using peelquads::Quad;
using peelquads::Side;

// Nine quads between z = -6 and 6, tilted both ways so that they cross, in
// a shuffled order: up to nine surfaces per pixel, more than the layers.
std::vector<Quad> Crowd() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Quad> quads;
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 colour(unit(random), unit(random), unit(random));
        const glm::vec3 normal = glm::vec3(unit(random), unit(random), 1.0f) / 1.5f;
        quads.push_back({-6.0f + 1.5f * float(i), colour, normal, true, (unit(random) - 0.5f) * 0.3f, unit(random)});
    }
    std::shuffle(quads.begin(), quads.end(), random);
    return quads;
}

// Everything a layer holds: colours and normals as floats, depth and
// stencil as stored.
struct LayerImages {
    std::vector<float> colour, normal;
    std::vector<std::uint32_t> depth;
};

LayerImages Read(const VolumeDepthPeel::PeelLayer& layer) {
    LayerImages images{std::vector<float>(Side * Side * 4), std::vector<float>(Side * Side * 4),
                       std::vector<std::uint32_t>(Side * Side)};
    const GLsizei floats = GLsizei(images.colour.size() * 4);
    glGetTextureImage(layer.colour, 0, GL_RGBA, GL_FLOAT, floats, images.colour.data());
    glGetTextureImage(layer.normal, 0, GL_RGBA, GL_FLOAT, floats, images.normal.data());
    glGetTextureImage(layer.depth, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GLsizei(images.depth.size() * 4),
                      images.depth.data());
    return images;
}

// The pixels where two layers differ, with the first one named.
testing::AssertionResult SameLayer(const LayerImages& lists, const LayerImages& peeled) {
    int differing = 0;
    int first = -1;
    for (int p = 0; p < Side * Side; ++p) {
        bool same = lists.depth[std::size_t(p)] == peeled.depth[std::size_t(p)];
        for (int c = 0; c < 4; ++c) {
            const std::size_t at = std::size_t(p) * 4 + std::size_t(c);
            same = same && lists.colour[at] == peeled.colour[at] && lists.normal[at] == peeled.normal[at];
        }
        if (same) continue;
        if (first < 0) first = p;
        ++differing;
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % Side << ", "
                                       << first / Side << "): depth " << (lists.depth[std::size_t(first)] >> 8)
                                       << " against " << (peeled.depth[std::size_t(first)] >> 8) << ", red "
                                       << lists.colour[std::size_t(first) * 4] << " against "
                                       << peeled.colour[std::size_t(first) * 4];
}

class VolumeDepthPeelFragmentList : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        ASSERT_TRUE(peelwindow::Ready(lists, Side));
        ASSERT_TRUE(peelwindow::Ready(peeled, Side));
    }
    void TearDown() override { peelwindow::Restore(); }

    // Peels the scene both ways and compares every layer; the depth pass
    // goes through the lists unless the scene is one they cannot take.
    void ExpectSameLayers(const VolumeDepthPeel::MeshCallback& meshes, bool throughLists = true) {
        lists.DepthPass(Side, Side, nullptr, glm::dmat4(1.0), meshes);
        EXPECT_EQ(lists.LastPassThroughLists(), throughLists);
        peeled.PeelPass(Side, Side, glm::dmat4(1.0), meshes);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k)
            EXPECT_TRUE(SameLayer(Read(lists.GetLayer(k)), Read(peeled.GetLayer(k)))) << "layer " << k;
    }

    static VolumeDepthPeel::MeshCallback Drawing(const std::vector<Quad>& quads) {
        return [quads](const glm::dmat4&) {
            for (const Quad& quad : quads) DrawQuad(quad);
        };
    }

    VolumeDepthPeel lists;
    VolumeDepthPeel peeled;
};

TEST_F(VolumeDepthPeelFragmentList, CrossingSurfacesGiveTheLayersOfThePeel) {
    const std::vector<Quad> quads = Crowd();
    ExpectSameLayers(Drawing(quads));
    EXPECT_EQ(lists.GetFragmentList().GetLastCount(), std::int64_t(quads.size()) * Side * Side);
}

TEST_F(VolumeDepthPeelFragmentList, OnEqualStoredDepthsTheSurfaceDrawnFirstWins) {
    // Two quads at one depth, and one nearer by less than the 24-bit step,
    // in both orders: under GL_LESS the first drawn keeps the pixel.
    const Quad red{1.0f, {1, 0, 0}, {0, 0, 1}};
    const Quad green{1.0f, {0, 1, 0}, {0, 1, 0}};
    Quad blue{1.0f - 1.0e-7f, {0, 0, 1}, {1, 0, 0}};
    const Quad behind{-3.0f, {1, 1, 0}, {0, 0, 1}};
    ExpectSameLayers(Drawing({red, green, blue, behind}));
    ExpectSameLayers(Drawing({behind, blue, green, red}));
    // Tilted a little, the three cross the depth steps at different places.
    Quad redTilted = red, greenTilted = green;
    redTilted.tilt = 1.0e-6f;
    greenTilted.tilt = -1.0e-6f;
    blue.tilt = 3.0e-7f;
    ExpectSameLayers(Drawing({redTilted, blue, greenTilted, behind}));
}

TEST_F(VolumeDepthPeelFragmentList, BehindTenCoincidentSurfacesTheNextLayerIsStillFound) {
    // More surfaces at one depth than the sort keeps per pixel: the layer
    // behind them is found by walking the whole list.
    std::vector<Quad> quads;
    for (int i = 0; i < 10; ++i) quads.push_back({2.0f, {0.1f * float(i), 0, 1}, {0, 0, 1}});
    const Quad behind{-3.0f, {1, 1, 0}, {0, 1, 0}};
    quads.push_back(behind);
    ExpectSameLayers(Drawing(quads));
    const LayerImages first = Read(lists.GetLayer(0));
    const LayerImages second = Read(lists.GetLayer(1));
    EXPECT_EQ(first.colour[0], 0.0f) << "the coincident quad drawn first";
    EXPECT_EQ(glm::vec3(second.colour[0], second.colour[1], second.colour[2]), behind.colour);
}

TEST_F(VolumeDepthPeelFragmentList, InitialContentHidesWhatLiesBehindIt) {
    // Every layer starts at depth 0.3 in grey, as a headset eye's picture
    // does: of the crowd only what lies in front of it is peeled.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLuint initialDepth = GLuint(0.3 * 0xFFFFFF) << 8;
    for (VolumeDepthPeel* peel : {&lists, &peeled}) {
        for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k) {
            glClearTexImage(peel->GetLayer(k).colour, 0, GL_RGBA, GL_FLOAT, grey);
            glClearTexImage(peel->GetLayer(k).depth, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &initialDepth);
        }
    }
    ExpectSameLayers(Drawing(Crowd()));
    for (int k = 0; k < VolumeDepthPeel::LayerCount; ++k) {
        const LayerImages layer = Read(lists.GetLayer(k));
        EXPECT_LE(*std::max_element(layer.depth.begin(), layer.depth.end()), initialDepth) << "layer " << k;
    }
    // Where fewer than four quads lie in front, the last layer shows the picture.
    const LayerImages last = Read(lists.GetLayer(3));
    EXPECT_NE(std::find(last.colour.begin(), last.colour.end(), 0.5f), last.colour.end());
}

TEST_F(VolumeDepthPeelFragmentList, ListsTooSmallGrowToTheScene) {
    lists.GetFragmentList().Reserve(16);
    const std::vector<Quad> quads = Crowd();
    ExpectSameLayers(Drawing(quads));
    const std::int64_t drawn = std::int64_t(quads.size()) * Side * Side;
    EXPECT_EQ(lists.GetFragmentList().GetLastCount(), drawn);
    EXPECT_GE(lists.GetFragmentList().GetCapacity(), drawn);
}

TEST_F(VolumeDepthPeelFragmentList, ADrawOfAnotherProgramIsPeeledLayerByLayer) {
    // A white quad drawn without the current program, between mesh quads:
    // it lands in every layer it is in front of, which only peeling layer
    // by layer gives.
    std::vector<Quad> quads = Crowd();
    const auto meshes = [&quads](const glm::dmat4&) {
        const GLuint program = CurrentProgramId;
        for (std::size_t i = 0; i < quads.size(); ++i) {
            DrawQuad(quads[i]);
            if (i != 4) continue;
            glUseProgram(0);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            for (const auto& [x, y] : {std::pair{8, 8}, {24, 8}, {24, 24}, {8, 24}}) glVertex3f(float(x), float(y), 2.5f);
            glEnd();
            glUseProgram(program);
        }
    };
    for (int frame = 0; frame < 2; ++frame) {
        ExpectSameLayers(meshes, false);
        // Three mesh quads lie in front of it there.
        const LayerImages last = Read(lists.GetLayer(3));
        const std::size_t at = std::size_t(16 * Side + 16) * 4;
        EXPECT_EQ(glm::vec3(last.colour[at], last.colour[at + 1], last.colour[at + 2]), glm::vec3(1.0f))
            << "frame " << frame;
    }
}

}  // namespace
