// The bounds of the occupied blocks read back: the near and far depth of a
// volume's blocks, projected on the CPU, land in the near and far bounds;
// uncovered pixels keep 1.0 and 0.0; hidden volumes add nothing; a fifth
// visible volume still widens the bounds; without a set nothing happens.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/matrix.hpp>

#include <string>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "support/GLTestWindow.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/PeelWindow.h"
#include "volume/support/SetVolumes.h"

namespace {

constexpr int Side = 64;
// The volumes' physical size: texture coordinates times this are scene positions.
const glm::dvec3 Size(64.0, 64.0, 10.0);

struct Box {
    glm::dvec3 low, high;
};

// The six faces of the box, in texture coordinates, as an octree records them.
GLuint BoxList(const Box& box) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    const glm::dvec3 a = box.low, b = box.high;
    const double faces[6][4][3] = {
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}},
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}},
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}},
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}},
        {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
    };
    for (const auto& face : faces)
        for (const auto& corner : face) glVertex3dv(corner);
    glEnd();
    glEndList();
    return list;
}

// The window depth of a scene z under the test's projection, on the CPU.
double WindowDepth(double sceneZ) {
    const glm::dmat4 projection = glm::dmat4(1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, -2.0 / 20.0, 0, 0, 0, 0, 1.0);
    const glm::dvec4 clip = projection * glm::dvec4(0.0, 0.0, sceneZ, 1.0);
    return 0.5 * clip.z / clip.w + 0.5;
}

class VolumeDepthPeelBounds : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        ASSERT_TRUE(peelwindow::Ready(peel, Side));
        glDisable(GL_CULL_FACE);
        set = std::make_shared<VolumeTexture>();
        VolumeDepthPeel::SetScene({set, glm::dvec3(0.0)});
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        set.reset();
        volumes.clear();
        for (GLuint list : lists) glDeleteLists(list, 1);
        peelwindow::Restore();
        DrainedQueue::TearDown();
    }

    BasicVolumeTexture::Pointer AddVolume(const Box& occupied) {
        // Uploaded by the set's update as a volume of that size.
        auto volume = setvolumes::Stored("Blocks " + std::to_string(volumes.size()), glm::ivec3(Size));
        volume->SetPhysicalSize(Size);
        Occupy(*volume, occupied);
        set->AddVolume(volume);
        volumes.push_back(volume);
        return volume;
    }
    // The octree's lists with the one box (an upload records the octree's
    // own): all its faces are outer faces.
    void Occupy(BasicVolumeTexture& volume, const Box& occupied) {
        lists.push_back(BoxList(occupied));
        volume.GetOctree().SetDisplayList(lists.back());
        volume.GetOctree().SetOuterFaceList(lists.back());
    }

    // The pass as a render runs it: after the depth pass.
    void Run() {
        peel.DepthPass(Side, Side, nullptr, glm::dmat4(1.0), {});
        peel.AlignmentPass(Side, Side, nullptr, glm::dmat4(1.0));
    }

    void ExpectBounds(int x, int y, double nearDepth, double farDepth) const {
        EXPECT_NEAR(peelwindow::DepthAt(peel.GetNearBoundsDepth(), Side, x, y), nearDepth, 1e-5)
            << "near at " << x << ", " << y;
        EXPECT_NEAR(peelwindow::DepthAt(peel.GetFarBoundsDepth(), Side, x, y), farDepth, 1e-5)
            << "far at " << x << ", " << y;
    }

    VolumeDepthPeel peel;
    std::shared_ptr<VolumeTexture> set;
    std::vector<BasicVolumeTexture::Pointer> volumes;
    std::vector<GLuint> lists;
};

// Scene x, y 16..32 and z 2..6.
const Box Block{{0.25, 0.25, 0.2}, {0.5, 0.5, 0.6}};
// Scene x 48..58, nearer: z 7..9.
const Box RightBlock{{0.75, 0.25, 0.7}, {0.9, 0.5, 0.9}};

TEST_F(VolumeDepthPeelBounds, OneBlockGivesItsFrontAndBackUncoveredPixelsStayOpen) {
    AddVolume(Block);
    Run();
    // Larger z is nearer the viewer.
    ExpectBounds(20, 20, WindowDepth(6.0), WindowDepth(2.0));
    ExpectBounds(5, 5, 1.0, 0.0);
    ExpectBounds(50, 20, 1.0, 0.0);
    EXPECT_EQ(CurrentProgramId, 0u);
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "colour writes back on";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeDepthPeelBounds, BlocksFollowTheSetsModelMatrix) {
    AddVolume(Block);
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, -1.0, 1.0), glm::dvec4(1.0));
    set->Update();
    ASSERT_TRUE(set->IsAllUploaded());
    ASSERT_EQ(set->GetFirstSize(), Size);
    Occupy(*volumes[0], Block);
    Run();
    // The set's model matrix maps the scene into the set: the blocks move by
    // its inverse, one away from the viewer.
    const glm::dvec4 moved = glm::inverse(set->GetModelMatrix()) * glm::dvec4(20.0, 20.0, 6.0, 1.0);
    ExpectBounds(20, 20, WindowDepth(moved.z), WindowDepth(moved.z - 4.0));
}

// The outer-face list stands in for the full one only while the whole
// volume lies between the near and far planes: a plane cutting a box could
// show a face two boxes share. Here the outer list holds a marker block
// elsewhere, so the bounds tell which list was drawn.
TEST_F(VolumeDepthPeelBounds, OuterFacesAreDrawnOnlyWhileTheVolumeLiesBetweenNearAndFar) {
    const BasicVolumeTexture::Pointer volume = AddVolume(Block);
    lists.push_back(BoxList(RightBlock));
    volume->GetOctree().SetOuterFaceList(lists.back());

    // The test's projection has its near plane at scene z 10, on the
    // volume's top face (z 0..10).
    Run();
    ExpectBounds(20, 20, WindowDepth(6.0), WindowDepth(2.0));
    ExpectBounds(50, 20, 1.0, 0.0);

    // With the planes at z 30 and -30 the whole volume lies between them.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, Side, 0.0, Side, -30.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    peel.ClearLayers();
    Run();
    const auto depth = [](double sceneZ) { return 0.5 - sceneZ / 60.0; };
    ExpectBounds(20, 20, 1.0, 0.0);
    ExpectBounds(50, 20, depth(9.0), depth(7.0));
}

TEST_F(VolumeDepthPeelBounds, HiddenVolumeAddsNothingAndAFifthVisibleStillWidens) {
    for (int i = 0; i < 3; ++i) AddVolume(Block);
    AddVolume(RightBlock)->Hide();
    AddVolume(Block);
    Run();
    ExpectBounds(50, 20, 1.0, 0.0);

    // Four visible volumes before it: the fifth is not sampled, but its
    // blocks count.
    volumes[3]->Show();
    AddVolume(RightBlock);
    peel.ClearLayers();
    Run();
    ExpectBounds(50, 20, WindowDepth(9.0), WindowDepth(7.0));
    ExpectBounds(20, 20, WindowDepth(6.0), WindowDepth(2.0));
}

TEST_F(VolumeDepthPeelBounds, WithoutASetNothingHappens) {
    AddVolume(Block);
    VolumeDepthPeel::SetScene({});
    Run();
    ExpectBounds(20, 20, 1.0, 0.0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
