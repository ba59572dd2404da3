// The element registry as far as volumes use it: custom elements, display
// flags and the shown list, meshes with their kind bits and bounds, element
// groups, and the twelve-tube box frame.
#include <gtest/gtest.h>
#include <vtkBoundingBox.h>

#include <algorithm>

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/BoxTubes.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Three elements made in a row get uids u, u - 1 and u - 2, where u depends on how many custom
// elements the process made before.
TEST(ElementRegistry, CustomElementsTakeDescendingNegativeUidsUnderTheCustomParent) {
    Element* a = Element::CreateCustom("A");
    Element* b = Element::CreateCustom("B");
    Element* c = Element::CreateCustom(" C ");
    // An upper bound and not an exact value, since earlier tests in the same process may already
    // have used up the first custom uids.
    EXPECT_LE(a->GetUid(), Element::FirstCustomUid);
    EXPECT_EQ(b->GetUid(), a->GetUid() - 1);
    EXPECT_EQ(c->GetUid(), a->GetUid() - 2);
    // The value is 2^30 - 1, written out so that a changed constant would be noticed; comparing
    // with CustomParentUid would pass either way.
    EXPECT_EQ(c->GetParentUid(), 1073741823);
    EXPECT_EQ(c->GetName(), "C");
    EXPECT_EQ(Element::Find(b->GetUid()), b);
    EXPECT_EQ(c->GetColor(), Color(255, 0, 255, 255));
}

TEST(ElementRegistry, FindCreatesNothingAndFindOrCreateIsStable) {
    EXPECT_EQ(Element::Find(777001), nullptr);
    // Asked a second time because a lookup that inserted an entry on a miss would still have
    // answered null the first time.
    EXPECT_EQ(Element::Find(777001), nullptr);
    Element* made = Element::FindOrCreate(777001);
    EXPECT_EQ(Element::FindOrCreate(777001), made);
    EXPECT_EQ(Element::Find(777001), made);
    EXPECT_EQ(made->GetParentUid(), -1);
}

// Counts occurrences in a copy of the shown list, so a duplicate entry shows up as 2 where a plain
// search would miss it.
std::size_t CountShown(Element* element) {
    const auto list = Element::GetShownList();
    return std::size_t(std::count(list.begin(), list.end(), element));
}

TEST(ElementVisibility, SetsOnlyTheSidesAskedForAndListsShownElements) {
    Element* e = Element::CreateCustom("Visible");
    int emitted = 0;
    // Disconnects at the end of the test. The slot refers to the local counter and must not
    // outlive it.
    boost::signals2::scoped_connection connection = ElementVisibilityChanged().connect([&] { ++emitted; });

    // A side that is not named keeps its state, and without emit the change is silent.
    Element::SetVisible(e, {.left = true});
    EXPECT_TRUE(e->shownLeft);
    EXPECT_FALSE(e->shownRight);
    EXPECT_EQ(CountShown(e), 1u);
    EXPECT_EQ(emitted, 0);

    // Set directly on the flag, so that the next call has a right side it could wrongly clear
    // while hiding the left.
    e->shownRight = true;
    Element::SetVisible(e, {.left = false, .emit = true});
    EXPECT_FALSE(e->shownLeft);
    EXPECT_TRUE(e->shownRight);
    EXPECT_EQ(emitted, 1);

    // Hiding adds nothing, and hiding never removes.
    Element::SetVisible(e, {.left = false, .right = false, .emit = true});
    // The list may therefore hold elements that are hidden again; whoever walks it has to check
    // the flags as well.
    EXPECT_EQ(CountShown(e), 1u);
    EXPECT_FALSE(e->IsShown());
    // A null element is ignored even with emit set. The count of 2 comes from the two earlier
    // calls that asked for a signal.
    Element::SetVisible(nullptr, {.left = true, .right = true, .emit = true});
    EXPECT_EQ(emitted, 2);
}

TEST(ElementMeshes, FirstMeshIsSharedAndTheSecondMergedWithKindsAccumulated) {
    Element* e = Element::CreateCustom("Meshes");
    auto first = ComplexObject::MakeCylinder(glm::dvec3(0, 0, 0), glm::dvec3(0, 0, 10), 1.0);
    Element::AttachObject(e, first, Element::KindReference);
    // Compares pointers: the first mesh is kept as the very object passed in, not as a copy.
    EXPECT_EQ(e->GetObjectLocked(), first);
    EXPECT_EQ(e->GetKind(), 1);

    auto second = ComplexObject::MakeCylinder(glm::dvec3(20, 0, 0), glm::dvec3(20, 0, 10), 1.0);
    Element::AttachObject(e, second, Element::KindTool);
    const ComplexObject::Pointer merged = e->GetObjectLocked();
    ASSERT_TRUE(merged);
    // Merging gives a new object, so whoever shares the first mesh does not see it grow.
    EXPECT_NE(merged, first);
    EXPECT_EQ(merged->GetPointCount(), first->GetPointCount() + second->GetPointCount());
    // The kinds are combined as bits over the calls: 1 after KindReference, 3 once KindTool is
    // added.
    EXPECT_EQ(e->GetKind(), 3);
    double b[6];
    // The order is min x, max x, min y and so on. With axes at x = 0 and x = 20 and radius 1, x
    // runs from -1 to 21.
    e->GetBounds().GetBounds(b);
    // Both tubes, radius 1 (a polygonal tube reaches a little less).
    EXPECT_NEAR(b[0], -1.0, 0.05);
    EXPECT_NEAR(b[1], 21.0, 0.05);

    const auto meshes = Element::GetMeshList();
    EXPECT_EQ(std::count(meshes.begin(), meshes.end(), e), 1);

    // Detaching drops the mesh and the entry in the mesh list but leaves the kind bits, so a kind
    // does not prove that a mesh is present.
    Element::DetachObject(e);
    EXPECT_FALSE(e->GetObjectLocked());
    EXPECT_EQ(e->GetKind(), 3);
    const auto after = Element::GetMeshList();
    EXPECT_EQ(std::count(after.begin(), after.end(), e), 0);
}

TEST(ElementGroups, FileMembersByParentOnceAndTakeTheRootApart) {
    ElementGroup group("Tools", true, 4242);
    std::vector<ElementGroup*> changes;
    boost::signals2::scoped_connection connection =
        ElementGroupChanged().connect([&](ElementGroup* g) { changes.push_back(g); });

    Element* custom = Element::CreateCustom("Member");
    // Has the uid the group was built with, which makes it the group's root: it is kept apart and
    // not counted as a member.
    Element* root = Element::FindOrCreate(4242);
    ElementGroup::AddElement(&group, custom, true);
    ElementGroup::AddElement(&group, custom, true);
    ElementGroup::AddElement(&group, root, false);
    ElementGroup::AddElement(&group, nullptr, true);

    // Four calls raise one signal: the second adds a duplicate, the third asks for no signal and
    // the fourth passes null.
    EXPECT_EQ(changes, std::vector<ElementGroup*>{&group});
    EXPECT_EQ(group.GetElementCount(), 1u);
    EXPECT_EQ(group.GetRootElement(), root);
    const ElementGroup::MemberMap members = group.GetElements();
    ASSERT_EQ(members.count(Element::CustomParentUid), 1u);
    // Members are filed under their parent's uid, here the one custom elements share.
    EXPECT_EQ(members.at(Element::CustomParentUid), std::vector<Element*>{custom});
}

TEST(BoxTubes, TwelveEdgesJoinCornersThatDifferInOneCoordinate) {
    // Sides of 1, 2 and 3 are all non-zero, so an edge along any axis gives a visible difference.
    // The untransformed box also allows the exact comparison with 0.0 below.
    const CornerList corners = ExtentCorners(glm::dvec3(1, 2, 3), glm::dmat4(1.0));
    int perAxis[3] = {0, 0, 0};
    for (const auto& edge : BoxEdges) {
        const glm::dvec4 d = corners[edge[1]] - corners[edge[0]];
        int differing = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (d[axis] != 0.0) {
                ++differing;
                ++perAxis[axis];
            }
        }
        EXPECT_EQ(differing, 1) << edge[0] << "-" << edge[1];
    }
    // Four edges along each axis account for the twelve; a repeated or missing edge direction
    // would upset these counts.
    EXPECT_EQ(perAxis[0], 4);
    EXPECT_EQ(perAxis[1], 4);
    EXPECT_EQ(perAxis[2], 4);
}

TEST(BoxTubes, ReplaceTheElementsMeshesByTubesAroundTheBox) {
    Element* frame = Element::CreateCustom("Frame");
    // A sphere far outside the box. If the tubes were merged with it instead of replacing it, the
    // upper bounds would lie near 105 and the point count would be too high.
    Element::AttachObject(frame, ComplexObject::MakeSphere(glm::dvec3(100, 100, 100), 5.0f, 8, 8), Element::KindReference);
    AttachBoxTubes(frame, ExtentCorners(glm::dvec3(10, 20, 30), glm::dmat4(1.0)));
    const ComplexObject::Pointer mesh = frame->GetObjectLocked();
    ASSERT_TRUE(mesh);
    const auto oneTube = ComplexObject::MakeCylinder(glm::dvec3(0), glm::dvec3(0, 0, 30), BoxTubeRadius);
    // Relies on a tube's point count not depending on its length: the edges measure 10, 20 and 30,
    // yet each counts like the one of 30.
    EXPECT_EQ(mesh->GetPointCount(), 12 * oneTube->GetPointCount());
    double b[6];
    frame->GetBounds().GetBounds(b);
    // The box grown by the tube radius (a polygonal tube reaches a little less).
    const double expected[6] = {-0.5, 10.5, -0.5, 20.5, -0.5, 30.5};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], 0.05) << "bound " << i;
    // The reference bit of the replaced sphere stays, and the tubes add the tool bit.
    EXPECT_EQ(frame->GetKind(), Element::KindReference | Element::KindTool);
}

}  // namespace
