// A group's answer to "which structures are near this point": each member
// with a mesh gives its uid and its mesh point nearest to the probe; with
// visibleOnly only the shown members answer.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

// The one point a uid has in the answer.
glm::dvec3 PointOf(const ElementGroup::NearestPoints& out, std::int32_t uid) {
    EXPECT_EQ(out.count(uid), 1u);
    auto found = out.find(uid);
    return found == out.end() ? glm::dvec3(0.0) : found->second;
}

struct Member {
    Element* element;
    ComplexObject::Pointer mesh;
};

class ElementNearestPoints : public testing::Test {
protected:
    void SetUp() override {
        // Two spheres, shown and hidden, a highlighted one, and one without a mesh.
        shown = Add(glm::dvec3(0, 0, 0), [](Element& e) { e.shownRight = true; });
        hidden = Add(glm::dvec3(10, 0, 0), [](Element&) {});
        highlighted = Add(glm::dvec3(0, 10, 0), [](Element& e) { e.highlighted = true; });
        bare = Element::CreateCustom("Bare");
        bare->shownLeft = true;
        ElementGroup::AddElement(&group, bare, false);
    }

    template <class Display>
    Member Add(const glm::dvec3& centre, Display display) {
        Element* element = Element::CreateCustom("Sphere");
        const auto mesh = ComplexObject::MakeSphere(centre, 1.0f, 32, 16);
        Element::AttachObject(element, mesh, Element::KindReference);
        display(*element);
        ElementGroup::AddElement(&group, element, false);
        return {element, mesh};
    }

    ElementGroup group{String("Nearest"), false, ElementGroup::ToolRootUid};
    Member shown, hidden, highlighted;
    Element* bare = nullptr;
};

TEST_F(ElementNearestPoints, EveryMemberWithAMeshAnswersWithItsNearestPoint) {
    const glm::dvec4 probe(5, 0, 0, 0.25);
    ElementGroup::NearestPoints out;
    ElementGroup::FindNear(&group, probe, out, false);
    ASSERT_EQ(out.size(), 3u) << "the member without a mesh has no point";
    for (const Member& member : {shown, hidden, highlighted}) {
        ASSERT_EQ(out.count(member.element->GetUid()), 1u);
        double squared = 0.0;
        EXPECT_EQ(PointOf(out, member.element->GetUid()), member.mesh->FindClosestPoint(glm::dvec3(probe), squared));
    }
    // On the spheres' surfaces, towards the probe (a coarse sphere's facets
    // lie within 0.1 of the true sphere).
    EXPECT_NEAR(glm::distance(PointOf(out, shown.element->GetUid()), glm::dvec3(1, 0, 0)), 0.0, 0.1);
    EXPECT_NEAR(glm::distance(PointOf(out, hidden.element->GetUid()), glm::dvec3(9, 0, 0)), 0.0, 0.1);
}

TEST_F(ElementNearestPoints, VisibleOnlyAsksTheShownAndHighlightedMembers) {
    ElementGroup::NearestPoints out;
    ElementGroup::FindNear(&group, glm::dvec4(5, 0, 0, 1), out, true);
    std::vector<std::int32_t> uids;
    for (const auto& [uid, point] : out) uids.push_back(uid);
    std::vector<std::int32_t> expected = {shown.element->GetUid(), highlighted.element->GetUid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(uids, expected);
}

TEST_F(ElementNearestPoints, AddsToWhatTheMapHoldsAndIgnoresANullGroup) {
    ElementGroup::NearestPoints out{{12345, glm::dvec3(1, 2, 3)}};
    ElementGroup::FindNear(nullptr, glm::dvec4(0), out, false);
    EXPECT_EQ(out.size(), 1u);
    ElementGroup::FindNear(&group, glm::dvec4(5, 0, 0, 1), out, true);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(PointOf(out, 12345), glm::dvec3(1, 2, 3));
}

}  // namespace
