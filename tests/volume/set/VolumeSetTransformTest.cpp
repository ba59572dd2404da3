// The set's placement: the alignment composite about the first volume's
// centre (with its halved translation), the model matrices, sizes and
// bounds, and the green outline of the bounds as it follows them.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

using setvolumes::Light;

// A light volume with only its physical size set. The placement tests derive centres, bounds and
// outlines from that size.
BasicVolumeTexture::Pointer Sized(const glm::dvec3& size) {
    auto volume = Light("Sized");
    volume->SetPhysicalSize(size);
    return volume;
}

glm::dmat4 Translation(double x, double y, double z) { return glm::translate(glm::dmat4(1.0), glm::dvec3(x, y, z)); }

void ExpectNear(const glm::dvec4& actual, const glm::dvec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "component " << i;
}

void ExpectNear(const glm::dmat4& actual, const glm::dmat4& expected) {
    // glm matrices are indexed by column first, so c is the column and r the row.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-9) << "element " << c << ", " << r;
}

TEST(VolumeSetCentre, IsTheFirstVolumesMiddleWithTranslationHalved) {
    auto set = std::make_shared<VolumeTexture>();
    EXPECT_EQ(set->GetCentre(), glm::dvec4(0.0)) << "empty set";
    const auto first = Sized({100, 200, 50});
    set->AddVolume(first);
    set->AddVolume(Sized({7, 7, 7}));
    // Half of each size with 0.5 in the fourth place. The second volume, of size 7, has no
    // influence.
    EXPECT_EQ(set->GetCentre(), glm::dvec4(50, 100, 25, 0.5));
    // The fourth component 0.5 halves what the transform translates.
    first->SetTransform(Translation(10, 20, 30));
    // The move is (10, 20, 30), of which half arrives: 50 + 5, 100 + 10 and 25 + 15.
    EXPECT_EQ(set->GetCentre(), glm::dvec4(55, 110, 40, 0.5));
}

// The volume sizes to add, the size expected for the first volume and the largest extent expected
// on each axis.
struct SizeCase {
    const char* name;
    std::vector<glm::dvec3> sizes;
    glm::dvec3 first;
    glm::dvec3 max;
};

TEST(VolumeSetSizes, FirstAndLargestPerAxis) {
    // The maximum is taken axis by axis, so (10, 40, 5) and (30, 20, 5) give (30, 40, 5), which is
    // the size of neither. An empty set reports 1 on each axis, but the last row shows that 1 is
    // no lower limit for real sizes.
    const std::vector<SizeCase> cases = {
        {"two volumes", {{10, 40, 5}, {30, 20, 5}}, {10, 40, 5}, {30, 40, 5}},
        {"one volume", {{3, 2, 1}}, {3, 2, 1}, {3, 2, 1}},
        {"empty set", {}, {1, 1, 1}, {1, 1, 1}},
        {"smaller than one", {{0.5, 0.25, 0.125}}, {0.5, 0.25, 0.125}, {0.5, 0.25, 0.125}},
    };
    for (const SizeCase& c : cases) {
        auto set = std::make_shared<VolumeTexture>();
        for (const glm::dvec3& size : c.sizes) set->AddVolume(Sized(size));
        EXPECT_EQ(set->GetFirstSize(), c.first) << c.name;
        EXPECT_EQ(set->GetMaxSize(), c.max) << c.name;
    }
}

TEST(VolumeSetAlignment, IdentityGlobalTransformMovesByTheFirstVolumesOriginWhateverTheCentre) {
    auto set = std::make_shared<VolumeTexture>();
    const auto first = Sized({100, 200, 50});
    // Conversions keep the image origin negated, with 1 in the last place.
    first->SetOrigin(glm::dvec4(-5, -7, -9, 1));
    set->AddVolume(first);
    // With no rotation, scale or translation, the shifts to the centre and back cancel, so only
    // the origin is left and the size of the volume does not matter.
    ExpectNear(set->ComposeAlignment(), Translation(-5, -7, -9));
}

TEST(VolumeSetAlignment, GlobalTransformActsAboutTheCentre) {
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(Sized({100, 200, 50}));
    // A real point with 1 in the fourth place, unlike the 0.5 that the set's own centre carries.
    const glm::dvec4 centre(50, 100, 25, 1);
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(10, 0, 0, 1), glm::dvec4(2, 2, 2, 1));
    const glm::dmat4 c = set->ComposeAlignment();
    // The centre is the fixed point of the scale, so it only takes the translation of 10 along x.
    ExpectNear(c * centre, centre + glm::dvec4(10, 0, 0, 0));
    // An offset of (1, 1, 1) doubles to (2, 2, 2) and then moves by 10 along x, which makes (12,
    // 2, 2).
    ExpectNear(c * (centre + glm::dvec4(1, 1, 1, 0)), centre + glm::dvec4(12, 2, 2, 0));
    // A quarter turn about z, about the centre.
    set->SetGlobalTransform(glm::rotate(glm::dmat4(1.0), glm::radians(90.0), glm::dvec3(0, 0, 1)),
                            glm::dvec4(0, 0, 0, 1), glm::dvec4(1));
    // The turn takes the x direction to y and leaves the centre in place.
    ExpectNear(set->ComposeAlignment() * (centre + glm::dvec4(1, 0, 0, 0)), centre + glm::dvec4(0, 1, 0, 0));
}

TEST(VolumeSetAlignment, SetGlobalTransformStoresAllThreeAndSignalsOnce) {
    auto set = std::make_shared<VolumeTexture>();
    int signals = 0;
    // The signal is shared by all sets and the slot counts in a local variable. The scoped
    // connection ends with the test, so later tests cannot reach it.
    boost::signals2::scoped_connection connection =
        VolumeTexture::TransformChangedSignal().connect([&] { ++signals; });
    const glm::dmat4 rotation = glm::rotate(glm::dmat4(1.0), 0.3, glm::dvec3(1, 0, 0));
    set->SetGlobalTransform(rotation, glm::dvec4(1, 2, 3, 1), glm::dvec4(4, 5, 6, 1));
    EXPECT_EQ(signals, 1);
    const VolumeTexture::GlobalTransform global = set->GetGlobalTransform();
    EXPECT_EQ(global.rotation, rotation);
    EXPECT_EQ(global.translation, glm::dvec4(1, 2, 3, 1));
    EXPECT_EQ(global.scale, glm::dvec4(4, 5, 6, 1));
}

class VolumeSetReset : public setvolumes::DrainedQueue {};

TEST_F(VolumeSetReset, BringsTheGlobalTransformBackSignalsAndPosts) {
    auto set = std::make_shared<VolumeTexture>();
    // Set before the slot is connected, so the count covers the reset alone.
    set->SetGlobalTransform(glm::dmat4(2.0), glm::dvec4(1, 2, 3, 1), glm::dvec4(4, 5, 6, 1));
    int signals = 0;
    boost::signals2::scoped_connection connection =
        VolumeTexture::TransformChangedSignal().connect([&] { ++signals; });
    set->ResetTransform();
    EXPECT_EQ(signals, 1);
    const VolumeTexture::GlobalTransform global = set->GetGlobalTransform();
    EXPECT_EQ(global.rotation, glm::dmat4(1.0));
    EXPECT_EQ(global.translation, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(global.scale, glm::dvec4(1));
    EXPECT_EQ(set->GetBaseMatrix(), glm::dmat4(1.0));
    // Just one task waits although the transform was also set above: setting signals without
    // posting, while the reset does both.
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{"VolumeTexture::TexturesModified"});
}

class VolumeSetUpdate : public setvolumes::DrainedQueue {};

TEST_F(VolumeSetUpdate, StoresTheInverseAlignmentAndModelMatrix) {
    auto set = std::make_shared<VolumeTexture>();
    const auto first = setvolumes::Stored("Aligned");
    first->SetOrigin(glm::dvec4(-5, -7, -9, 1));
    set->AddVolume(first);
    // Adding a volume does not compute the placement; the matrix stays identity until an update
    // runs.
    EXPECT_EQ(set->GetInverseAlignment(), glm::dmat4(1.0)) << "nothing before the update";
    set->Update();
    EXPECT_TRUE(set->IsAllUploaded());
    // The alignment moves by the origin (-5, -7, -9), so its inverse moves by (5, 7, 9). The model
    // matrix takes that inverse, and the inverse model matrix is the alignment itself.
    ExpectNear(set->GetInverseAlignment(), Translation(5, 7, 9));
    ExpectNear(set->GetModelMatrix(), Translation(5, 7, 9));
    ExpectNear(set->GetInverseModelMatrix(), Translation(-5, -7, -9));
    // (1, 1, 1) + (5, 7, 9) = (6, 8, 10); the inverse call further down takes it back.
    ExpectNear(set->ApplyModelMatrix(glm::dvec4(1, 1, 1, 1)), glm::dvec4(6, 8, 10, 1));
    // The fourth component is used as given: a direction does not move.
    ExpectNear(set->ApplyModelMatrix(glm::dvec4(1, 1, 1, 0)), glm::dvec4(1, 1, 1, 0));
    ExpectNear(set->ApplyInverseModelMatrix(glm::dvec4(6, 8, 10, 1)), glm::dvec4(1, 1, 1, 1));

    // A new global transform reaches the model matrix at the next update only.
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(10, 0, 0, 1), glm::dvec4(1));
    // Still the old matrix, as setting the transform only stores it.
    ExpectNear(set->GetModelMatrix(), Translation(5, 7, 9));
    set->Update();
    // The alignment now moves by -5 + 10 = 5 along x, so the inverse moves by -5; y and z are
    // unchanged.
    ExpectNear(set->GetModelMatrix(), Translation(-5, 7, 9));
}

// The outline's tubes: twelve per box, each a cylinder of radius 0.5.
std::int64_t TubePoints() {
    // The length of 30 is arbitrary: the outline checks use this one count for all twelve edges,
    // whatever their lengths.
    return ComplexObject::MakeCylinder(glm::dvec3(0), glm::dvec3(0, 0, 30), 0.5)->GetPointCount();
}

void ExpectOutlineOf(Element* frame, const glm::dvec3& size) {
    const ComplexObject::Pointer mesh = frame->GetObjectLocked();
    // A fatal failure leaves only this helper, which keeps the lines below from using a null mesh;
    // the calling test goes on.
    ASSERT_TRUE(mesh) << "no tubes";
    EXPECT_EQ(mesh->GetPointCount(), 12 * TubePoints());
    double b[6];
    frame->GetBounds().GetBounds(b);
    // The bounds come as minimum and maximum per axis. Tubes lie centred on the edges, so the mesh
    // reaches 0.5 beyond the box: a size of 40 gives -0.5 to 40.5.
    const double expected[6] = {-0.5, size.x + 0.5, -0.5, size.y + 0.5, -0.5, size.z + 0.5};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], 0.05) << "bound " << i;
}

TEST(VolumeSetOutline, IsAGreenElementMadeOnTheFirstRefreshWithoutTubesUntilShown) {
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(Sized({10, 20, 30}));
    EXPECT_EQ(set->GetBoundingBoxElement(), nullptr);
    // The first refresh makes the element and remembers the bounds. As it is not shown yet, it
    // gets no mesh and is not entered in the group.
    set->RefreshBoundingBox();
    Element* frame = set->GetBoundingBoxElement();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "Bounding Box");
    EXPECT_EQ(frame->GetColor(), Color(0, 255, 0, 255));
    EXPECT_FALSE(frame->GetObjectLocked());
    EXPECT_EQ(set->GetElementGroup().GetName(), "Image Series Tools");
    EXPECT_EQ(set->GetElementGroup().GetElementCount(), 0u);
    set->RefreshBoundingBox();
    EXPECT_EQ(set->GetBoundingBoxElement(), frame) << "made once";
}

TEST(VolumeSetOutline, ShownOutlineFollowsTheBoundsAndHiddenKeepsItsOldTubes) {
    auto set = std::make_shared<VolumeTexture>();
    const auto volume = Sized({10, 20, 30});
    set->AddVolume(volume);
    set->RefreshBoundingBox();
    Element* frame = set->GetBoundingBoxElement();
    // Switched on only after the first refresh has remembered the bounds, so showing and changing
    // can be told apart below.
    frame->shownLeft = true;
    std::vector<ElementGroup*> groupChanges;
    int visibilityChanges = 0;
    boost::signals2::scoped_connection groupConnection =
        ElementGroupChanged().connect([&](ElementGroup* g) { groupChanges.push_back(g); });
    boost::signals2::scoped_connection visibilityConnection =
        ElementVisibilityChanged().connect([&] { ++visibilityChanges; });

    // Being shown is not enough to build tubes; a refresh does so only when the bounds differ from
    // the remembered ones. The slots are already connected, so this call must not signal either.
    set->RefreshBoundingBox();
    EXPECT_FALSE(frame->GetObjectLocked()) << "the bounds did not change";

    volume->SetPhysicalSize({40, 20, 30});
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {40, 20, 30});
    EXPECT_EQ(frame->GetKind() & Element::KindTool, Element::KindTool);
    // Building the tubes also files the element in the set's group under the custom parent, and
    // signals the group change and the visibility change once each.
    EXPECT_EQ(set->GetElementGroup().GetElements().at(Element::CustomParentUid), std::vector<Element*>{frame});
    EXPECT_EQ(groupChanges, std::vector<ElementGroup*>{&set->GetElementGroup()});
    EXPECT_EQ(visibilityChanges, 1);
    // Rebuilding keeps the visibility flags as they were set: left stays on and right is not
    // switched on.
    EXPECT_TRUE(frame->shownLeft);
    EXPECT_FALSE(frame->shownRight);

    // Hidden: the bounds are remembered, the tubes stay those of the last shown box.
    frame->shownLeft = false;
    volume->SetPhysicalSize({5, 5, 5});
    // Remembers the box of 5 without building. That is why showing the outline again below still
    // gives the tubes of 40: the next refresh sees no change.
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {40, 20, 30});
    frame->shownLeft = true;
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {40, 20, 30});
    // A real change while shown, so this time the tubes are rebuilt.
    volume->SetPhysicalSize({6, 7, 8});
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {6, 7, 8});
}

TEST(VolumeSetOutline, BoundsOfZeroExtentBuildNoTubes) {
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(Sized({0, 0, 0}));
    set->AddVolume(Sized({0, 0, 0}));
    set->RefreshBoundingBox();
    Element* frame = set->GetBoundingBoxElement();
    frame->shownLeft = true;
    set->RefreshBoundingBox();
    // A box without extent on any axis has no edges to draw, so the element exists but has no mesh
    // even when shown.
    EXPECT_FALSE(frame->GetObjectLocked());
}

TEST(VolumeSetOutline, EmptiedSetDropsTheOutlineAndOutlinesAgainWhenFilled) {
    auto set = std::make_shared<VolumeTexture>();
    const auto volume = Sized({10, 20, 30});
    set->AddVolume(volume);
    set->RefreshBoundingBox();
    Element* frame = set->GetBoundingBoxElement();
    frame->shownLeft = true;
    // Changes the size by 1 so that the refresh, now with the outline shown, has a reason to build
    // tubes.
    volume->SetPhysicalSize({11, 20, 30});
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {11, 20, 30});

    set->RemoveAll();
    // The refresh of the emptied set takes the mesh from the element and the element out of the
    // global mesh list, but the element itself lives on and is used again.
    set->RefreshBoundingBox();
    EXPECT_FALSE(frame->GetObjectLocked()) << "an empty set has nothing to outline";
    const std::vector<Element*> meshes = Element::GetMeshList();
    EXPECT_EQ(std::count(meshes.begin(), meshes.end(), frame), 0);

    // The same box as before the set was emptied is a change again.
    set->AddVolume(volume);
    // Works only if the emptied set also forgot its remembered bounds. Otherwise the equal box of
    // 11, 20, 30 would count as unchanged and stay without tubes.
    set->RefreshBoundingBox();
    ExpectOutlineOf(frame, {11, 20, 30});
}

TEST(VolumeSetBounds, UnionOfTheVolumesWorldBoxesOrTheEmptyBox) {
    auto set = std::make_shared<VolumeTexture>();
    double b[6];
    set->GetBounds().GetBounds(b);
    // The empty box is inverted, with its minimum far above its maximum, so it can be told from a
    // box of zero size.
    EXPECT_EQ(b[0], 1e299);
    EXPECT_EQ(b[1], -1e299);
    const auto a = Sized({10, 20, 30});
    const auto moved = Sized({5, 5, 5});
    // Model matrices map the scene into the volume: the box lands at -origin.
    moved->SetOrigin(glm::dvec4(-20, 0, -40, 1));
    set->AddVolume(a);
    set->AddVolume(moved);
    set->GetBounds().GetBounds(b);
    // The moved box covers 20 to 25, 0 to 5 and 40 to 45, the other one 0 to 10, 0 to 20 and 0 to
    // 30. Per axis the union takes the smallest minimum and the largest maximum.
    const double expected[6] = {0, 25, 0, 20, 0, 45};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], expected[i]) << "bound " << i;
}

}  // namespace
