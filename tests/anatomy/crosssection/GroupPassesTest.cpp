// The group passes with the default element draws: the view cache (a redraw
// of an unchanged slice draws exactly the visible list; a changed matrix or
// a highlight change walks every member), the visible list's order, the
// screen pick's order and its use of the cache, and the solids of the 3D
// view, also inside the ray caster's peel pass.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <map>
#include <vector>

#include "anatomy/crosssection/CrossSectionView.h"
#include "anatomy/support/TinyElementManager.h"
#include "volume/elements/DisplacementUnit.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/support/PeelWindow.h"

namespace crosssection {
namespace {

class GroupPasses : public CrossSectionView {
protected:
    void SetUp() override {
        CrossSectionView::SetUp();
        // The element loader connects the state-changed signal that clears
        // the view caches.
        phantom::MakeManagerOnTheTinyPhantom();
    }

    // A shown sphere filed under the parent uid, its draws counted.
    Element* Counted(ElementGroup& group, std::int32_t uid, std::int32_t parent, const glm::dvec3& centre,
                     float radius, bool left = true, bool right = true) {
        Element* element = Structure(Sphere(centre, radius), Color(90, 160, 60, 255), left, right,
                                     testsupport::FiledElement(uid, parent));
        element->SetDrawCallback([this](Element& e, const std::shared_ptr<FrameBufferObject>& target) {
            ++draws[&e];
            Element::DrawCrossSection(&e, target);
        });
        ElementGroup::AddElement(&group, element, false);
        return element;
    }

    std::vector<Element*> DrawnOnce() const {
        std::vector<Element*> drawn;
        for (const auto& [element, count] : draws) {
            EXPECT_EQ(count, 1) << "drawn more than once in a pass";
            drawn.push_back(element);
        }
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }

    static std::vector<Element*> Sorted(std::vector<Element*> elements) {
        std::sort(elements.begin(), elements.end());
        return elements;
    }

    std::map<Element*, int> draws;
};

TEST_F(GroupPasses, ARedrawOfTheSameSliceDrawsExactlyTheVisibleListAndAnyChangeWalksAllMembers) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* a = Counted(group, 7520001, 40, {-60.5, 0.5, 0.0}, 30.0f);
    Element* b = Counted(group, 7520002, 40, {50.5, 0.5, 0.0}, 20.0f);
    Element* c = Counted(group, 7520003, 41, {0.5, 60.5, 0.0}, 10.0f);
    // Crosses the plane but lies outside the view: no sample passes.
    Element* away = Counted(group, 7520004, 41, {400.0, 0.0, 0.0}, 10.0f);
    // Above the plane: skipped before any GPU work.
    Element* above = Counted(group, 7520005, 41, {0.0, 0.0, 50.0}, 10.0f);
    const std::vector<Element*> all = Sorted({a, b, c, away, above});
    const std::vector<Element*> visible = Sorted({a, b, c});

    ElementGroup::DrawHighlighted(&group, view);
    ExpectNoGLError("the first pass");
    EXPECT_EQ(DrawnOnce(), all);
    const ElementGroup::ViewRecord record = group.GetViewRecord(std::int32_t(view->id));
    ASSERT_TRUE(record.valid);
    std::vector<Element*> listed;
    for (const auto& [samples, element] : record.visible) listed.push_back(element);
    EXPECT_EQ(Sorted(listed), visible);
    const std::vector<Pixel> first = ReadView("cache-first");

    draws.clear();
    ClearView();
    ElementGroup::DrawHighlighted(&group, view);
    ExpectNoGLError("the cached pass");
    EXPECT_EQ(DrawnOnce(), visible);
    const std::vector<Pixel> cached = ReadView("cache-second");
    int differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) differing += first[i].rgba != cached[i].rgba;
    EXPECT_EQ(differing, 0) << "the cached pass draws the same picture";

    // A matrix differing by 1e-12 is a new view.
    ElementDrawState state;
    state.modelMatrix[3][0] = 1e-12;
    Element::SetDrawState(state);
    draws.clear();
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_EQ(DrawnOnce(), all);
    draws.clear();
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_EQ(DrawnOnce(), visible);

    // Any highlight change clears the cache.
    Element::Highlight(c, false, true);
    draws.clear();
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_EQ(DrawnOnce(), all);
    Element::ClearHighlights(true);
    ExpectNoGLError("the passes");
}

TEST_F(GroupPasses, AMemberTheNewPlaneMissesLeavesTheVisibleListThoughItsQueryHoldsAnEarlierCount) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* low = Counted(group, 7525001, 40, {-40.5, 0.5, -20.0}, 25.0f);
    Element* high = Counted(group, 7525002, 40, {40.5, 0.5, 20.0}, 25.0f);
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_EQ(group.GetViewRecord(std::int32_t(view->id)).visible.size(), 2u);
    // z = 30 cuts only the high sphere; the low one's query keeps its count.
    Element::SetDrawState(CutAt(30.0));
    ElementGroup::DrawHighlighted(&group, view);
    const ElementGroup::ViewRecord record = group.GetViewRecord(std::int32_t(view->id));
    ASSERT_EQ(record.visible.size(), 1u);
    EXPECT_EQ(record.visible[0].second, high);
    EXPECT_EQ(low->GetSamplesPassed(), 0u);
    EXPECT_TRUE(low->HasQuery());
}

TEST_F(GroupPasses, TheVisibleListIsSortedByParentUidThenSamplesMostFirst) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* smallLate = Counted(group, 7530001, 60, {-80.5, -80.5, 0.0}, 8.0f);
    Element* bigLate = Counted(group, 7530002, 60, {60.5, -60.5, 0.0}, 30.0f);
    Element* smallEarly = Counted(group, 7530003, 50, {-60.5, 60.5, 0.0}, 12.0f);
    Element* middleEarly = Counted(group, 7530004, 50, {60.5, 60.5, 0.0}, 20.0f);
    Element* bigEarly = Counted(group, 7530005, 50, {-40.5, -20.5, 0.0}, 25.0f);
    ElementGroup::DrawHighlighted(&group, view);
    const ElementGroup::ViewRecord record = group.GetViewRecord(std::int32_t(view->id));
    std::vector<Element*> order;
    for (const auto& [samples, element] : record.visible) order.push_back(element);
    EXPECT_EQ(order, (std::vector<Element*>{bigEarly, middleEarly, smallEarly, bigLate, smallLate}));
    // A disc of radius r passes about pi r^2 samples.
    ASSERT_EQ(record.visible.size(), 5u);
    EXPECT_NEAR(double(record.visible[0].first), 3.14159 * 25 * 25, 0.08 * 3.14159 * 25 * 25);
    ExpectNoGLError("the pass");
}

TEST_F(GroupPasses, PickNear2DOrdersBySidesParentUidAndVolumeAndUsesTheCacheUntilAHighlightChange) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    // Concentric spheres about the pick point, each holding it.
    Element* rightOnly = Counted(group, 7540001, 10, {0.5, 0.5, 0.0}, 50.0f, false, true);
    Element* leftOnly = Counted(group, 7540002, 10, {0.5, 0.5, 0.0}, 50.0f, true, false);
    Element* bigHigh = Counted(group, 7540003, 20, {0.5, 0.5, 0.0}, 50.0f);
    Element* smallHigh = Counted(group, 7540004, 20, {0.5, 0.5, 0.0}, 30.0f);
    Element* smallLow = Counted(group, 7540005, 10, {0.5, 0.5, 0.0}, 30.0f);
    // Filed under the wireframe parent uid: with the toggle off the cached
    // pick tests it from the visible list and again as a wireframe member,
    // one after the other, and keeps it once.
    Element* wire = Counted(group, 7540006, elementdrawing::WireframeParentUid(), {0.5, 0.5, 0.0}, 20.0f);
    // Crosses the plane outside the view.
    Element* away = Counted(group, 7540007, 10, {300.0, 0.0, 0.0}, 10.0f);
    const std::vector<Element*> expected{smallHigh, bigHigh, smallLow, wire, leftOnly, rightOnly};
    const std::int32_t key = std::int32_t(view->id);
    const glm::dvec3 middle(0.5, 0.5, 0.0);

    // No draw yet: every shown member is tested.
    EXPECT_EQ(group.PickNear2D(key, middle, 1.0), expected);
    EXPECT_EQ(group.PickNear2D(key, {300.0, 0.0, 0.0}, 1.0), std::vector<Element*>{away});

    ElementGroup::DrawHighlighted(&group, view);
    ASSERT_TRUE(group.GetViewRecord(key).valid);
    EXPECT_EQ(group.PickNear2D(key, middle, 1.0), expected);
    EXPECT_TRUE(group.PickNear2D(key, {300.0, 0.0, 0.0}, 1.0).empty()) << "only the visible list is tested";

    Element::Highlight(leftOnly, false, true);
    EXPECT_EQ(group.PickNear2D(key, {300.0, 0.0, 0.0}, 1.0), std::vector<Element*>{away}) << "the full walk";
    Element::ClearHighlights(true);
}

TEST_F(GroupPasses, UpdateElementsDrawsShownSolidsInTheirColoursAndHiddenHighlightedOnesRedInThePeelPass) {
    const Color green(40, 200, 90, 255);
    Element* shown = Structure(Sphere({60.5, 128.5, 0.0}, 8.0f), green, true, true);
    Element* highlighted = Structure(Sphere({128.5, 128.5, 0.0}, 8.0f), green, false, false);
    highlighted->highlighted = true;
    Element* hidden = Structure(Sphere({196.5, 128.5, 0.0}, 8.0f), green, false, false);
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    for (Element* element : {shown, highlighted, hidden}) ElementGroup::AddElement(&group, element, false);

    // Every vertex displaced 5 along x: the volume binds on the peel
    // program's displacement unit, where "LastDepth" does not sample.
    GLuint displacement = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &displacement);
    glTextureStorage3D(displacement, 1, GL_RGBA32F, 2, 2, 2);
    const float shift[4] = {5.0f / 64.0f, 0.0f, 0.0f, 0.0f};
    glClearTexImage(displacement, 0, GL_RGBA, GL_FLOAT, shift);

    VolumeDepthPeel peel;
    ASSERT_TRUE(peelwindow::Ready(peel, Side));
    for (const bool displaced : {false, true}) {
        SCOPED_TRACE(displaced ? "displaced" : "in place");
        ElementDrawState state;
        state.opacity = 0.75f;
        if (displaced) {
            state.linkedVolume = displacement;
            state.extent = {64.0, 64.0, 64.0};
        }
        Element::SetDrawState(state);
        peel.ClearLayers();
        peel.DepthPass(Side, Side, nullptr, glm::dmat4(1.0),
                       [&](const glm::dmat4&) { ElementGroup::UpdateElements(&group); });
        ExpectNoGLError("the peel pass");
        std::vector<float> colour(std::size_t(Side) * Side * 4);
        glGetTextureImage(peel.GetLayer(0).colour, 0, GL_RGBA, GL_FLOAT, GLsizei(colour.size() * 4), colour.data());
        std::vector<std::uint8_t> bytes(colour.size());
        for (std::size_t i = 0; i < colour.size(); ++i)
            bytes[i] = std::uint8_t(std::lround(std::clamp(colour[i], 0.0f, 1.0f) * 255.0f));
        testsupport::SaveReadBackPng(testsupport::PicturePath(displaced ? "peel-displaced.png" : "peel.png"), Side,
                                     Side, bytes);
        const auto at = [&](int x, int y) { return glm::make_vec4(&colour[(std::size_t(y) * Side + x) * 4]); };
        const int shiftX = displaced ? 5 : 0;
        const glm::vec4 expectedGreen(40 / 255.0f, 200 / 255.0f, 90 / 255.0f, 0.75f);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(at(60 + shiftX, 128)[c], expectedGreen[c], 1e-3) << "shown, channel " << c;
            EXPECT_NEAR(at(128 + shiftX, 128)[c], glm::vec4(1, 0, 0, 0.75f)[c], 1e-3) << "highlighted, channel " << c;
            EXPECT_EQ(at(196 + shiftX, 128)[c], 0.0f) << "hidden, channel " << c;
        }
        // The edge the displacement moves: 7 left of the middle is inside
        // only in place, 12 right only displaced.
        EXPECT_EQ(at(60 - 7, 128).a > 0.0f, !displaced);
        EXPECT_EQ(at(60 + 12, 128).a > 0.0f, displaced);
    }
    peelwindow::Restore();
    glBindTextureUnit(PeelDisplacementUnit, 0);
    glDeleteTextures(1, &displacement);
}

}  // namespace
}  // namespace crosssection
