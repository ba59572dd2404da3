// The displacement of a group's working meshes on the GPU, against the same
// rule evaluated here: p + (the field's texel at p / size) x size.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "support/GLTestWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

// A 3D RGBA float field of the given dimensions, nearest-sampled: the
// displacement volume's data texture, texel(i, j, k) in units of its size.
class Field {
public:
    // Builds the texture with x running fastest, then y, then z, the order glTextureSubImage3D
    // expects, and keeps the texel function so that Displace can evaluate the same field.
    Field(const glm::ivec3& dimensions, const std::function<glm::vec3(int, int, int)>& texel)
        : dimensions(dimensions), texel(texel) {
        std::vector<float> data;
        for (int k = 0; k < dimensions.z; ++k)
            for (int j = 0; j < dimensions.y; ++j)
                for (int i = 0; i < dimensions.x; ++i) {
                    const glm::vec3 t = texel(i, j, k);
                    data.insert(data.end(), {t.x, t.y, t.z, 0.0f});
                }
        glCreateTextures(GL_TEXTURE_3D, 1, &id);
        glTextureStorage3D(id, 1, GL_RGBA32F, dimensions.x, dimensions.y, dimensions.z);
        glTextureSubImage3D(id, 0, 0, 0, 0, dimensions.x, dimensions.y, dimensions.z, GL_RGBA, GL_FLOAT, data.data());
        // Nearest sampling returns one voxel unchanged, which Displace can reproduce with a floor;
        // linear filtering would blend neighbours and the two sides would disagree.
        glTextureParameteri(id, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Matches the clamp in Displace for points on or beyond the field's border.
        glTextureParameteri(id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureParameteri(id, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    // Deletes through the current context, so a field has to end on the thread that holds it.
    ~Field() { glDeleteTextures(1, &id); }
    // The object owns the texture name; a copy would delete it a second time.
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // The rule on the processor, in single precision as the GPU has it.
    glm::vec3 Displace(const glm::vec3& p, const glm::vec3& size) const {
        // With size 40 and 4 voxels, p = 5 gives 0.5 and so voxel 0, and p = 35 gives 3.5 and so
        // voxel 3. A point at 40 gives 4 and is clamped to 3.
        const glm::vec3 at = p / size * glm::vec3(dimensions);
        const glm::ivec3 voxel = glm::clamp(glm::ivec3(glm::floor(at)), glm::ivec3(0), dimensions - 1);
        return p + texel(voxel.x, voxel.y, voxel.z) * size;
    }

    GLuint id = 0;
    glm::ivec3 dimensions;
    std::function<glm::vec3(int, int, int)> texel;
};

// Copies the points out, so a result can be compared after a later pass has rewritten the mesh.
std::vector<glm::vec3> PointsOf(const ComplexObject& mesh) {
    const float* data = mesh.GetPointData();
    std::vector<glm::vec3> points;
    for (std::int64_t i = 0; i < mesh.GetPointCount(); ++i)
        points.emplace_back(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    return points;
}

// Each test fills the group through Member, runs ApplyDisplacement with a Field's texture and
// checks the working meshes against Field::Displace. The meshes are detached at the end, as the
// elements themselves are not deleted here.
class GroupDisplacement : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
    void TearDown() override {
        for (Element* element : made) Element::DetachObject(element);
    }

    // A member of the group with the mesh, its buffers uploaded unless asked not to.
    Element* Member(const ComplexObject::Pointer& mesh, bool upload = true) {
        Element* element = Element::CreateCustom("Displaced member");
        made.push_back(element);
        // The pass works on the uploaded buffers and skips a mesh without them, so leaving this
        // out is how a test makes a skipped member.
        if (upload) mesh->UploadBuffers();
        Element::AttachObject(element, mesh, Element::KindReference);
        ElementGroup::AddElement(&group, element, false);
        return element;
    }

    static ComplexObject::Pointer Box(const glm::dvec3& lo, const glm::dvec3& hi) {
        return std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
    }

    // Every working point is the rule applied to the mesh's point.
    static void ExpectDisplaced(const Element* element, const Field& field, const glm::vec3& size) {
        const ComplexObject::Pointer mesh = element->GetObject();
        const ComplexObject::Pointer working = element->GetWorkingObject();
        ASSERT_TRUE(working);
        // An element that was not displaced returns its own mesh as the working one, so a separate
        // object shows that the pass took place.
        ASSERT_NE(working, mesh);
        const std::vector<glm::vec3> before = PointsOf(*mesh), after = PointsOf(*working);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const glm::vec3 expected = field.Displace(before[i], size);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[i][c], expected[c], 1e-4f) << "point " << i << " axis " << c;
        }
    }

    ElementGroup group{"Displacement test group", false, ElementGroup::ToolRootUid};
    std::vector<Element*> made;
};

}  // namespace

TEST_F(GroupDisplacement, AConstantFieldMovesEveryWorkingPointAndLeavesTheDrawnMesh) {
    const glm::vec3 size(40.0f, 40.0f, 40.0f);
    // 5 / 40 = 0.125 is exact in floats and gives exactly 5 when multiplied by 40, which allows
    // the exact comparison below. The lambda refers to size and is kept by the field, so size must
    // be declared first.
    const Field field({4, 4, 4}, [&](int, int, int) { return glm::vec3(5.0f / size.x, 0.0f, 0.0f); });
    Element* box = Member(Box({2, 3, 4}, {12, 13, 24}));
    Element* sphere = Member(ComplexObject::MakeSphere({20, 20, 20}, 8.0f, 24, 12));
    // Taken before the pass, to show afterwards that the same object is still in place and its
    // points unchanged.
    const ComplexObject::Pointer drawnBox = box->GetSecondaryObject();

    group.ApplyDisplacement(field.id, size);
    ExpectDisplaced(box, field, size);
    ExpectDisplaced(sphere, field, size);
    const std::vector<glm::vec3> moved = PointsOf(*box->GetWorkingObject());
    EXPECT_EQ(moved.front(), PointsOf(*box->GetObject()).front() + glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(box->GetSecondaryObject(), drawnBox) << "the drawn mesh stays";
    EXPECT_EQ(PointsOf(*drawnBox), PointsOf(*box->GetObject())) << "and is not moved";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Points at the voxel centres of a field that differs per voxel: the texel
// is looked up at the point divided by the volume's size, per axis.
TEST_F(GroupDisplacement, TheFieldIsReadAtThePointOverTheVolumesSize) {
    // Three different lengths, so a lookup that divides by the wrong axis lands in another voxel
    // or scales the step wrongly.
    const glm::vec3 size(40.0f, 20.0f, 80.0f);
    const Field field({4, 4, 4}, [](int i, int j, int k) {
        return glm::vec3(0.01f * float(i + 1), -0.02f * float(j + 1), 0.005f * float(k + 1));
    });
    // Corners on the centres of voxels 0 and 3 on every axis.
    Element* box = Member(Box({5, 2.5, 10}, {35, 17.5, 70}));
    group.ApplyDisplacement(field.id, size);
    ExpectDisplaced(box, field, size);
    const std::vector<glm::vec3> before = PointsOf(*box->GetObject()), after = PointsOf(*box->GetWorkingObject());
    // In x the step is 0.01 x 40 = 0.4 in voxel 0 and 0.04 x 40 = 1.6 in voxel 3.
    EXPECT_NE(after[0] - before[0], after[6] - before[6]) << "opposite corners move differently";
}

TEST_F(GroupDisplacement, ApplyingTwiceEqualsApplyingOnce) {
    const glm::vec3 size(40.0f);
    const Field field({2, 2, 2}, [](int i, int, int) { return glm::vec3(0.05f * float(i + 1), 0.025f, 0.0f); });
    Element* box = Member(Box({1, 1, 1}, {30, 30, 30}));
    group.ApplyDisplacement(field.id, size);
    const std::vector<glm::vec3> once = PointsOf(*box->GetWorkingObject());
    group.ApplyDisplacement(field.id, size);
    // Each pass starts from the mesh's own points. The corner at x = 1 goes to 1 + 0.05 x 40 = 3
    // both times; starting from the working points would take it on to 5.
    EXPECT_EQ(PointsOf(*box->GetWorkingObject()), once);
    ExpectDisplaced(box, field, size);
}

TEST_F(GroupDisplacement, MembersWithoutBuffersOrMeshesAreSkipped) {
    const glm::vec3 size(40.0f);
    const Field field({2, 2, 2}, [](int, int, int) { return glm::vec3(0.1f); });
    Element* unbuffered = Member(Box({1, 1, 1}, {5, 5, 5}), false);
    // Made without Member, as there is no mesh to attach here or to detach in TearDown.
    Element* bare = Element::CreateCustom("Displaced member without mesh");
    ElementGroup::AddElement(&group, bare, false);
    // Added after the two that are skipped, so a pass that stopped at the first of them would
    // leave it unmoved.
    Element* buffered = Member(Box({10, 10, 10}, {20, 20, 20}));
    group.ApplyDisplacement(field.id, size);
    EXPECT_EQ(unbuffered->GetWorkingObject(), unbuffered->GetObject());
    EXPECT_EQ(bare->GetWorkingObject(), nullptr);
    ExpectDisplaced(buffered, field, size);
}

TEST_F(GroupDisplacement, WithoutAContextNothingChanges) {
    const glm::vec3 size(40.0f);
    const Field field({2, 2, 2}, [](int, int, int) { return glm::vec3(0.1f); });
    Element* box = Member(Box({1, 1, 1}, {5, 5, 5}));
    // A GL context is current per thread, so the new thread has none. Joining at once keeps the
    // captured locals alive and lets the result be read without a race.
    std::thread([&] { group.ApplyDisplacement(field.id, size); }).join();
    EXPECT_EQ(box->GetWorkingObject(), box->GetObject());
}
