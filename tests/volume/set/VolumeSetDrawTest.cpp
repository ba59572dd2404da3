// What a set draws for the body area's views: slices through its volumes
// under its model matrix (one volume alone, even a hidden one), the shared
// object matrix its groups and volumes are drawn and updated under, and the
// search for structures near a point through its transform.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include <map>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "support/GLTestWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ObjectMatrix.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/GpuVolumes.h"
#include "volume/support/SetVolumes.h"

namespace {

// Checks a VolumeTexture set through whole pictures, recorded matrices and measured distances. The
// slice tests draw the Ramp volume and compare read-backs. The matrix test hangs elements from
// Watched in the set's and a volume's groups; their callbacks record the shared object matrix at
// the moment they run. The search test puts spheres in two volumes' groups and looks them up from
// a point. After SetGlobalTransform the tests call Update before they use the set's matrices.
constexpr int Cell = 15;
constexpr int View = 4 * Cell;
const glm::dvec3 Point(0.0, 0.0, 1.0);
const glm::dvec3 Normal(0.0, 0.0, 1.0);

glm::dmat4 Translation(double x, double y, double z) { return glm::translate(glm::dmat4(1.0), glm::dvec3(x, y, z)); }

void ExpectNear(const glm::dmat4& actual, const glm::dmat4& expected, const char* what) {
    // glm indexes the column first, then the row.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-9) << what;
}

class VolumeSetDraw : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        // The program cache is static, so it is emptied here and again in TearDown to keep
        // programs from passing between tests.
        BasicVolumeTexture::Programs().clear();
        // If loading fails the test body is skipped, but TearDown still runs, with an empty list
        // of elements and a null set; it copes with both.
        ASSERT_TRUE(ShaderManager::LoadShaders());
        set = std::make_shared<VolumeTexture>();
        glViewport(0, 0, View, View);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Four units across 60 pixels, so one unit covers a cell of 15 pixels.
        glOrtho(0.0, 4.0, 0.0, 4.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        Clear();
    }
    void TearDown() override {
        // The callbacks refer to vectors local to the test body, which are gone by now. They are
        // detached before the set is released, so that nothing can call them during the rest of
        // the teardown.
        for (Element* element : made) {
            element->SetDrawCallback(nullptr);
            element->SetUpdateCallback(nullptr);
        }
        set.reset();
        BasicVolumeTexture::Programs().clear();
        ShaderManager::SetCurrent(nullptr);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        DrainedQueue::TearDown();
    }

    static void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static std::vector<std::uint8_t> Pixels() { return testsupport::ReadPixelsRGBA(0, 0, View, View); }

    // A 4 x 4 x 4 volume, voxel value rising along x, drawn red to blue.
    static BasicVolumeTexture::Pointer Ramp() {
        // The index runs fastest along x, so i % 4 is the x position and the values are 0, 1/3,
        // 2/3 and 1.
        auto volume = testvolumes::MakeVolume({4, 4, 4}, GL_R32F, [](std::size_t i) { return float(i % 4) / 3.0f; });
        volume->levelCount = 256;
        volume->transferFunction.SetPresets({{0.0f, 1.0f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}});
        EXPECT_TRUE(volume->CreateGLTextures());
        // A voxel at the threshold is discarded, so a threshold of 0 would remove the first
        // column, whose red the tests look for.
        volume->lowerThreshold = -1.0f;
        return volume;
    }

    // The vectors are captured by reference and must outlive any drawing or updating of the group.
    // Each call appends the matrix current at that moment, so a vector's size is also the number
    // of calls.
    Element* Watched(ElementGroup& group, std::vector<glm::dmat4>& drawn, std::vector<glm::dmat4>& updated) {
        Element* element = Element::CreateCustom("Watched");
        element->shownLeft = true;
        element->SetDrawCallback([&drawn](Element&, const auto&) { drawn.push_back(GetObjectMatrix()); });
        element->SetUpdateCallback([&updated](Element&) { updated.push_back(GetObjectMatrix()); });
        ElementGroup::AddElement(&group, element, false);
        made.push_back(element);
        return element;
    }

    std::shared_ptr<VolumeTexture> set;
    std::vector<Element*> made;
    const double block[1] = {1.0};
};

TEST_F(VolumeSetDraw, OnlyDrawsAHiddenVolumeAndLeavesItHidden) {
    const auto volume = Ramp();
    set->AddVolume(volume);
    set->Update();
    volume->Hide();
    // A null last argument draws the set's list, in which hidden volumes are skipped.
    set->DrawSlice(glm::dmat4(1.0), block, Point, Normal, 1.0f, 1.0f, nullptr);
    const std::vector<std::uint8_t> nothing = Pixels();
    EXPECT_EQ(nothing[0], 0) << "a hidden volume of the list draws nothing";

    // Naming the volume draws it although it is hidden. No clear is needed before this, since the
    // previous call drew nothing.
    set->DrawSlice(glm::dmat4(1.0), block, Point, Normal, 1.0f, 1.0f, volume);
    const std::vector<std::uint8_t> alone = Pixels();
    EXPECT_GT(alone[0], 200) << "the first cell shows red";
    EXPECT_TRUE(volume->hidden);

    Clear();
    set->DrawSliceSimple(glm::dmat4(1.0), block, Point, Normal, volume);
    // The simple variant must match the full one at both factors 1, pixel for pixel.
    EXPECT_EQ(Pixels(), alone);
    EXPECT_TRUE(volume->hidden);

    // A shown volume stays shown.
    volume->Show();
    Clear();
    set->DrawSlice(glm::dmat4(1.0), block, Point, Normal, 1.0f, 1.0f, volume);
    EXPECT_FALSE(volume->hidden);
}

TEST_F(VolumeSetDraw, SlicesAreDrawnUnderTheSetsModelMatrix) {
    const auto volume = Ramp();
    set->AddVolume(volume);
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(-1.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    set->Update();
    const glm::dmat4 m = Translation(0.0, 0.0, 0.0);
    // The reference picture comes from the volume itself, given the product of the set's matrix
    // and m; the set's own calls must reproduce it from m alone.
    volume->Draw3D(set->GetModelMatrix() * m, block, Point, Normal, 1.0f, 1.0f);
    const std::vector<std::uint8_t> expected = Pixels();
    Clear();
    volume->Draw3D(m, block, Point, Normal, 1.0f, 1.0f);
    const std::vector<std::uint8_t> unmoved = Pixels();
    // If the two pictures were equal, the comparisons below would pass even with the set's
    // transform ignored.
    ASSERT_NE(expected, unmoved) << "the set's transform must move the slice";

    for (const bool simple : {false, true}) {
        Clear();
        if (simple)
            set->DrawSliceSimple(m, block, Point, Normal, nullptr);
        else
            set->DrawSlice(m, block, Point, Normal, 1.0f, 1.0f, nullptr);
        EXPECT_EQ(Pixels(), expected) << (simple ? "DrawSliceSimple" : "DrawSlice");
    }
}

TEST_F(VolumeSetDraw, VolumesWithoutTexturesAreSkipped) {
    const auto drawn = Ramp();
    const auto waiting = setvolumes::Light("Not uploaded");
    // Added ahead of the drawable volume, so a draw that stopped at the first volume without
    // textures would leave the red cell missing.
    set->AddVolume(waiting);
    set->AddVolume(drawn);
    set->DrawSlice(glm::dmat4(1.0), block, Point, Normal, 1.0f, 1.0f, nullptr);
    EXPECT_GT(Pixels()[0], 200);
}

TEST_F(VolumeSetDraw, GroupsAreDrawnAndUpdatedUnderTheSharedObjectMatrix) {
    const auto volume = setvolumes::Stored("Placed");
    set->AddVolume(volume);
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(2.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    set->Update();
    // The volume sits 3 along x in the scene.
    volume->SetOrigin(glm::dvec4(-3.0, 0.0, 0.0, 1.0));
    std::vector<glm::dmat4> setDrawn, setUpdated, volumeDrawn, volumeUpdated;
    Watched(set->GetElementGroup(), setDrawn, setUpdated);
    Watched(volume->GetElementGroup(), volumeDrawn, volumeUpdated);
    const glm::dmat4 m = Translation(0.0, 5.0, 0.0);
    // The inverse model matrix carries the set's own shift of 2 along x, and m adds 5 along y,
    // giving (2, 5, 0).
    const glm::dmat4 setScene = m * set->GetInverseModelMatrix();
    ExpectNear(setScene, Translation(2.0, 5.0, 0.0), "the set's scene matrix");

    // A group draws into a view's framebuffer; without one it draws nothing.
    set->DrawGroup(nullptr, m);
    EXPECT_TRUE(setDrawn.empty());
    EXPECT_TRUE(volumeDrawn.empty());
    // The weak pointer is locked for the duration of the call. If it gave null, nothing would be
    // drawn and the size checks below would fail.
    set->DrawGroup(FrameBufferObject::Get("VolumeSetDrawView", 2, 8, 8).lock(), m);
    // ASSERT, because the elements are indexed next and an empty vector must stop the test.
    ASSERT_EQ(setDrawn.size(), 1u);
    ASSERT_EQ(volumeDrawn.size(), 1u);
    ExpectNear(setDrawn[0], setScene, "set group drawn");
    // The volume's shift is applied inside the set's: 2 + 3 along x, so its group lands at (5, 5,
    // 0).
    ExpectNear(volumeDrawn[0], setScene * Translation(3.0, 0.0, 0.0), "volume group drawn");

    // This call is the one that runs the update callbacks, once per element, under the same
    // matrices as the drawing.
    set->DrawObjects(m);
    ASSERT_EQ(setUpdated.size(), 1u);
    ASSERT_EQ(volumeUpdated.size(), 1u);
    ExpectNear(setUpdated[0], setScene, "set group updated");
    ExpectNear(volumeUpdated[0], setScene * Translation(3.0, 0.0, 0.0), "volume group updated");
    // The shared matrix is not reset after the call, so code that reads it later sees (5, 5, 0),
    // not the identity.
    ExpectNear(GetObjectMatrix(), setScene * Translation(3.0, 0.0, 0.0), "left at the last volume's");
}

TEST_F(VolumeSetDraw, ElementsNearAreMeasuredThroughTheSetsTransform) {
    const auto a = setvolumes::Stored("Near A");
    const auto b = setvolumes::Stored("Near B");
    set->AddVolume(a);
    set->AddVolume(b);
    // A sphere of radius 2 about the origin in a's group, one about (0, 30, 0)
    // in b's; a hidden one beside the first.
    const auto sphere = [](const glm::dvec3& centre, bool shown) {
        Element* element = Element::CreateCustom("Ball");
        // The sphere is a mesh of flat facets that dip slightly inside the true surface, hence the
        // tolerance of 0.02 on the distances.
        Element::AttachObject(element, ComplexObject::MakeSphere(centre, 2.0f, 64, 32), Element::KindReference);
        element->shownLeft = shown;
        return element;
    };
    Element* first = sphere(glm::dvec3(0.0), true);
    Element* second = sphere(glm::dvec3(0.0, 30.0, 0.0), true);
    Element* hidden = sphere(glm::dvec3(0.0, 0.0, 5.0), false);
    ElementGroup::AddElement(&a->GetElementGroup(), first, false);
    ElementGroup::AddElement(&a->GetElementGroup(), hidden, false);
    ElementGroup::AddElement(&b->GetElementGroup(), second, false);
    const glm::dvec4 x(20.0, 0.0, 0.0, 1.0);

    set->Update();
    std::multimap<double, std::int32_t> plain;
    // Distances run to the surface: 20 - 2 = 18 for the first ball and about 34.06 for the second.
    // The last argument leaves out the hidden ball.
    set->FindElementsNear(x, glm::dmat4(1.0), plain, true);
    ASSERT_EQ(plain.size(), 2u);
    // The multimap sorts by distance, so its first entry is the nearest element.
    EXPECT_NEAR(plain.begin()->first, 18.0, 0.02);
    EXPECT_EQ(plain.begin()->second, first->GetUid());

    // Moved 10 along x, the set meets x 10 nearer; the distance is measured
    // back in the scene.
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(10.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    set->Update();
    // The entry already there has key -1, below any distance, so it stays in front and shows that
    // results are added to the map rather than replacing it.
    std::multimap<double, std::int32_t> out{{-1.0, 77}};
    set->FindElementsNear(x, glm::dmat4(1.0), out, true);
    ASSERT_EQ(out.size(), 3u) << "nothing is removed from out";
    auto entry = out.begin();
    EXPECT_EQ(entry->second, 77);
    ++entry;
    // The first ball's centre is now at x = 10, so 20 - 10 - 2 = 8.
    EXPECT_NEAR(entry->first, 8.0, 0.02);
    EXPECT_EQ(entry->second, first->GetUid());
    ++entry;
    // The second centre is at (10, 30, 0), 10 and 30 away from the point, so the distance is about
    // 31.62 - 2 = 29.62.
    EXPECT_NEAR(entry->first, std::sqrt(10.0 * 10.0 + 30.0 * 30.0) - 2.0, 0.02);
    EXPECT_EQ(entry->second, second->GetUid());

    std::multimap<double, std::int32_t> all;
    // With the flag false hidden elements count as well; the set is still in its moved position
    // here.
    set->FindElementsNear(x, glm::dmat4(1.0), all, false);
    EXPECT_EQ(all.size(), 3u) << "the hidden ball answers too";
}

}  // namespace
