// Mesh depth peeling read back, through the fragment lists and layer by
// layer: three stacked quads drawn in any order by a mesh callback land one
// per layer, nearest first, each with its own colour, normal and depth; the
// fourth layer keeps its cleared content; sides of the midline that are not
// shown peel nothing.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/vec3.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "volume/raycast/RayCastProgramTexts.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/support/PeelQuads.h"
#include "volume/support/PeelWindow.h"

namespace {

using peelquads::DrawQuad;
using peelquads::Quad;
using peelquads::Side;

// One pixel of a layer as floats: depth is the window depth from 0 to 1, without the stencil bits
// stored beside it.
struct Texel {
    glm::vec4 colour, normal;
    float depth;
};

// The parameter of every test here. Both values must meet the same expectations, so a difference
// between the two ways of peeling fails under one name only.
enum class Path { FragmentLists, LayerByLayer };

const char* NameOf(Path path) { return path == Path::FragmentLists ? "FragmentLists" : "LayerByLayer"; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Path;
// failures then print the name and not the raw value.
void PrintTo(Path path, std::ostream* out) { *out << NameOf(path); }

class VolumeDepthPeelPeeling : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // Eye space straight onto the window: z = 5 lies at depth 0.25, z = 0
        // at 0.5, z = -5 at 0.75.
        ASSERT_TRUE(peelwindow::Ready(peel, Side));
    }
    void TearDown() override { peelwindow::Restore(); }

    // Runs the way of peeling the parameter names. The callback may be called more than once, so
    // it must draw the same scene each time and leave no state behind.
    void Peel(const VolumeDepthPeel::MeshCallback& meshes) {
        if (GetParam() == Path::LayerByLayer) {
            peel.PeelPass(Side, Side, glm::dmat4(1.0), meshes);
            return;
        }
        peel.DepthPass(Side, Side, nullptr, glm::dmat4(1.0), meshes);
        // Every fragment went through the lists: none is left out.
        EXPECT_GE(peel.GetFragmentList().GetCapacity(), peel.GetFragmentList().GetLastCount());
        // A depth pass can also end up peeling layer by layer; without this check the
        // FragmentLists run could pass without testing the lists.
        EXPECT_TRUE(peel.LastPassThroughLists());
    }

    void Peel(const std::vector<Quad>& quads) {
        Peel([&](const glm::dmat4&) {
            for (const Quad& quad : quads) DrawQuad(quad);
        });
    }

    // Reads three whole images back for a single pixel, so calls in loops are slow. The sizes
    // handed to GL are in bytes, four per float, and pixels lie row by row: (x, y) is at y * Side
    // + x.
    Texel At(int layer, int x, int y) const {
        const VolumeDepthPeel::PeelLayer& images = peel.GetLayer(layer);
        std::vector<float> colour(Side * Side * 4), normal(Side * Side * 4), depth(Side * Side);
        glGetTextureImage(images.colour, 0, GL_RGBA, GL_FLOAT, GLsizei(colour.size() * 4), colour.data());
        glGetTextureImage(images.normal, 0, GL_RGBA, GL_FLOAT, GLsizei(normal.size() * 4), normal.data());
        glGetTextureImage(images.depth, 0, GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(depth.size() * 4), depth.data());
        const std::size_t at = std::size_t(y) * Side + std::size_t(x);
        return {glm::make_vec4(&colour[at * 4]), glm::make_vec4(&normal[at * 4]), depth[at]};
    }

    // A null quad stands for a layer nothing was peeled into: colour and normal are then all zero,
    // and the caller passes the cleared depth, 1.0. A drawn quad has alpha 0.75 in its colour and
    // 1 in its normal.
    void ExpectLayer(int layer, int x, int y, const Quad* quad, float depth) const {
        const Texel t = At(layer, x, y);
        const glm::vec4 colour = quad ? glm::vec4(quad->colour, 0.75f) : glm::vec4(0.0f);
        const glm::vec4 normal = quad ? glm::vec4(quad->normal, 1.0f) : glm::vec4(0.0f);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(t.colour[c], colour[c], 1e-3) << "layer " << layer << " colour " << c << " at " << x;
            EXPECT_NEAR(t.normal[c], normal[c], 1e-3) << "layer " << layer << " normal " << c << " at " << x;
        }
        EXPECT_NEAR(t.depth, depth, 1e-5) << "layer " << layer << " depth at " << x;
    }

    VolumeDepthPeel peel;
};

// Colours and normals differ between the three, so a surface in the wrong layer shows in both
// images.
const Quad Far{-5.0f, {1, 0, 0}, {0, 0, 1}};
const Quad Middle{0.0f, {0, 1, 0}, {0, 1, 0}};
const Quad Near{5.0f, {0, 0, 1}, {1, 0, 0}};

TEST_P(VolumeDepthPeelPeeling, EachLayerTakesTheNextNearestSurface) {
    // Neither front to back nor back to front, so the draw order cannot pass for the depth order.
    Peel({Middle, Far, Near});
    for (const auto& [x, y] : {std::pair{10, 10}, {50, 40}}) {
        ExpectLayer(0, x, y, &Near, 0.25f);
        ExpectLayer(1, x, y, &Middle, 0.5f);
        ExpectLayer(2, x, y, &Far, 0.75f);
        ExpectLayer(3, x, y, nullptr, 1.0f);
    }
    EXPECT_EQ(CurrentProgramId, 0u);
    // Starts at -1 so that a query that writes nothing fails too.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    if (GetParam() == Path::LayerByLayer) {
        ASSERT_TRUE(VolumeDepthPeel::PeelProgram());
        EXPECT_TRUE(VolumeDepthPeel::PeelProgram()->IsLinked()) << VolumeDepthPeel::PeelProgram()->GetLastError();
    } else {
        // Each quad covers the window and leaves one fragment per pixel, also where a nearer one
        // hides it.
        EXPECT_EQ(peel.GetFragmentList().GetLastCount(), 3 * Side * Side);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(VolumeDepthPeelPeeling, TiltedSurfacesArePeeledOnceEach) {
    // Window depths that the 24-bit depth images round: a surface must not
    // come back in the next layer against its own rounded depth.
    Quad far = Far, middle = Middle, near = Near;
    // One tilt for all three keeps their order the same at every pixel.
    far.tilt = middle.tilt = near.tilt = 0.0123f;
    Peel({near, far, middle});
    int surfaces[3] = {0, 0, 0};
    for (int x = 0; x < Side; x += 3) {
        for (int layer = 0; layer < 3; ++layer) {
            const Texel t = At(layer, x, 20);
            const Quad* expected[3] = {&near, &middle, &far};
            // Exact comparison works because the colours are only zeros and ones.
            if (glm::vec3(t.colour) == expected[layer]->colour) ++surfaces[layer];
        }
        // A surface peeled twice would push the ones behind it back a layer, and the far quad
        // would turn up here.
        EXPECT_EQ(At(3, x, 20).colour, glm::vec4(0.0f)) << "x " << x;
    }
    // The number of columns sampled, Side / 3 rounded up: a Side of 64 gives 22, from 0 to 63.
    for (int layer = 0; layer < 3; ++layer) EXPECT_EQ(surfaces[layer], (Side + 2) / 3) << "layer " << layer;
}

TEST_P(VolumeDepthPeelPeeling, DisplacedMeshesPeelWithTheirVolumeOnItsOwnUnit) {
    // Every vertex moves 7.5 towards the viewer: the quad drawn at z = -5
    // lands in front of the middle one.
    GLuint displacement = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &displacement);
    glTextureStorage3D(displacement, 1, GL_RGBA32F, 2, 2, 2);
    // The shift is a fraction of VolumeSize: 7.5 / 64 times 64 gives 7.5 in z. With every texel
    // equal, it does not matter where the texture is sampled.
    const float shift[4] = {0.0f, 0.0f, 7.5f / 64.0f, 0.0f};
    glClearTexImage(displacement, 0, GL_RGBA, GL_FLOAT, shift);
    Peel([&](const glm::dmat4&) {
        DrawQuad(Middle);
        glBindTextureUnit(PeelDisplacementUnit, displacement);
        // The uniforms are looked up inside the callback because the program in use is the one the
        // pass has bound by then.
        glUniform1i(glGetUniformLocation(CurrentProgramId, "ShouldDisplace"), 1);
        glUniform3f(glGetUniformLocation(CurrentProgramId, "VolumeSize"), 64.0f, 64.0f, 64.0f);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        for (const auto& [x, y] : {std::pair{0, 0}, {Side, 0}, {Side, Side}, {0, Side}}) glVertex3f(x, y, -5.0f);
        glEnd();
        // Uniform values stay with the program, so without this reset a further run of the
        // callback would displace the middle quad as well.
        glUniform1i(glGetUniformLocation(CurrentProgramId, "ShouldDisplace"), 0);
        glBindTextureUnit(PeelDisplacementUnit, 0);
    });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Moved by 7.5 to z = 2.5: window depth 0.375, nearer than the middle quad.
    EXPECT_NEAR(At(0, 20, 20).depth, 0.375f, 1e-5);
    ExpectLayer(1, 20, 20, &Middle, 0.5f);
    glDeleteTextures(1, &displacement);
}

TEST_P(VolumeDepthPeelPeeling, HiddenSideOfTheMidlinePeelsNothing) {
    Quad leftOnly = Near;
    leftOnly.showRight = false;
    Peel({Middle, leftOnly});
    ExpectLayer(0, 10, 20, &leftOnly, 0.25f);
    ExpectLayer(1, 10, 20, &Middle, 0.5f);
    // Right of the midline the near quad is absent, so the middle one moves up to the first layer
    // and the second stays cleared.
    ExpectLayer(0, 50, 20, &Middle, 0.5f);
    ExpectLayer(1, 50, 20, nullptr, 1.0f);
}

TEST_P(VolumeDepthPeelPeeling, NoMeshesLeaveTheLayersCleared) {
    // The type is spelled out because bare braces would fit both overloads of Peel.
    Peel(std::vector<Quad>{});
    for (int layer = 0; layer < VolumeDepthPeel::LayerCount; ++layer) ExpectLayer(layer, 30, 30, nullptr, 1.0f);
}

// Test names end in the path's name and not in an index; GoogleTest needs these to be unique and
// free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Paths, VolumeDepthPeelPeeling, testing::Values(Path::FragmentLists, Path::LayerByLayer),
                         [](const testing::TestParamInfo<Path>& info) { return std::string(NameOf(info.param)); });

}  // namespace
