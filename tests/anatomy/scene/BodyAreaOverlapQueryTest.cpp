// The body area's structure queries on the tiny phantom's chest: areas of
// interest across the lungs and the heart with their sides and report
// companions, kept answers, the drill and proximity tools, structures near
// a point, and tools carried in from a volume's group. Every query replaces
// the selection and answers once.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/support/TinyElementManager.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/widgets/ProgressIndicator.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "volume/set/VolumeTexture.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

constexpr std::int32_t LeftLung = 2000101;
constexpr std::int32_t RightLung = 2000102;
constexpr std::int32_t Heart = 2000103;
constexpr std::int32_t Aorta = 2000104;
constexpr std::int32_t SpinalCord = 2000106;
constexpr std::int32_t VertebraT5 = 2000107;
// The heart's centre in template space, inside the heart alone.
const glm::dvec3 HeartCentre{66.0, 54.0, 48.0};

// (uid, sides, whether it came with a phrase), sorted: answers stand in the
// order the overlap jobs finished.
using Entry = std::tuple<std::int32_t, std::int32_t, bool>;

std::vector<Entry> Sorted(const std::vector<OverlapInfo>& answers) {
    std::vector<Entry> entries;
    for (const OverlapInfo& info : answers)
        entries.emplace_back(info.element ? info.element->GetUid() : 0, info.sides, info.phrase.has_value());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::int32_t> SelectedUids() {
    std::vector<std::int32_t> uids;
    for (Element* element : Element::GetSelectionList()) uids.push_back(element->GetUid());
    std::sort(uids.begin(), uids.end());
    return uids;
}

// A query's answers and how often it answered.
struct Answers {
    int calls = 0;
    std::vector<OverlapInfo> results;

    BodyArea::OverlapCallback Callback() {
        return [this](std::vector<OverlapInfo>& r) {
            ++calls;
            results = r;
        };
    }
};

// The chest of the tiny phantom (extent 128 x 128 x 120, slices 4 thick,
// voxels 0.25 square) with its structures, phrases and companions.
class TinyChest : public BodyAreaFixture {
protected:
    void SetUp() override {
        BodyAreaFixture::SetUp();
        phantom::MakeManagerOnTheTinyPhantom();
        {
            const String saved = WorkingDirectory;
            WorkingDirectory = phantom::Dir;
            DiagnosticInformationOnce once;
            LoadDiagnosticInformation(once);
            WorkingDirectory = saved;
            ASSERT_TRUE(once.loaded);
        }
        ProgressIndicator loading;
        ASSERT_TRUE(ElementManager::LoadBodyAreaElements(&area->GetAnatomicalStructures(), loading,
                                                         String(phantom::Dir + "/Viewer/Data/Y2.zip.tiny")));
        SetUpFrom(Definition{2, 1, 30, 4.0, {128.0, 128.0, 120.0}, {1, 2, 3}});
        Element::ClearSelection();
        selection = ElementSelectionChanged().connect([this] { ++selectionChanges; });
    }
    void TearDown() override {
        selection.disconnect();
        Element::ClearSelection();
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        RenderTaskQueue::RunAll();
        BodyAreaFixture::TearDown();
    }

    // An axial rectangle on the slice through z, finished as an area.
    Element* AddArea(double x0, double x1, double y0, double y1, double z) {
        for (const glm::dvec2& corner : {glm::dvec2(x0, y0), glm::dvec2(x1, y0), glm::dvec2(x1, y1), glm::dvec2(x0, y1)})
            area->AddAreaOfInterestPoint(glm::vec3(corner.x, corner.y, z));
        area->FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));
        const std::vector<Element*> areas = area->GetAreasOfInterest().GetElements();
        return areas.empty() ? nullptr : areas.back();
    }

    glm::dvec4 World(const glm::dvec3& t) const { return area->TemplateToWorld(glm::dvec4(t, 1.0)); }

    ProgressIndicator progress;
    boost::signals2::scoped_connection selection;
    int selectionChanges = 0;
    int drillChanges = 0;
};

struct AreaCase {
    const char* name;
    double templateShiftX;
    double x0, x1, y0, y1, z;
    std::vector<Entry> expected;
};

void PrintTo(const AreaCase& c, std::ostream* out) { *out << c.name; }

class AreaQueries : public TinyChest, public testing::WithParamInterface<AreaCase> {};

// The midline is x = 64 in template space (E.x / 2), carried through the
// template matrix: a translation by t.x moves it to 64 - t.x.
TEST_P(AreaQueries, AnswerTheTouchedStructuresWithTheirSidesAndCompanions) {
    const AreaCase& c = GetParam();
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(c.templateShiftX, 0, 0, 1), glm::dvec4(1.0));
    ASSERT_TRUE(AddArea(c.x0, c.x1, c.y0, c.y1, c.z));
    Answers answers;
    area->CheckAreaOfInterestIntersections(progress, answers.Callback());
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(Sorted(answers.results), c.expected);
    std::vector<std::int32_t> uids;
    for (const Entry& e : c.expected) uids.push_back(std::get<0>(e));
    EXPECT_EQ(SelectedUids(), uids) << "the answered structures become the selection";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaQueries,
    testing::Values(
        // The left lung lies at the larger x, the patient's left (side 1,
        // which the report calls "left"), its companion the right lung
        // follows with those sides; the heart has no sides (3), its
        // companion the aorta has no phrase.
        AreaCase{"AcrossTheLeftLungAndTheHeart", 0.0, 62, 98, 40, 100, 48,
                 {{LeftLung, 1, true}, {RightLung, 1, true}, {Heart, 3, true}, {Aorta, 3, false}}},
        AreaCase{"AcrossTheRightLungOnly", 0.0, 28, 48, 50, 80, 60, {{LeftLung, 2, true}, {RightLung, 2, true}}},
        AreaCase{"AcrossAMidlineMovedIntoTheLeftLung", -20.0, 80, 98, 45, 85, 62,
                 {{LeftLung, 3, true}, {RightLung, 3, true}}},
        AreaCase{"WhereNothingIs", 0.0, 100, 120, 100, 120, 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TinyChest, HitsComeFirstWithTheirCompanionsAndPhraselessStructuresOnlyAsCompanions) {
    Element* region = AddArea(62, 98, 40, 100, 48);
    ASSERT_TRUE(region);
    // The slab does cross structures without a phrase.
    for (const std::int32_t uid : {SpinalCord, VertebraT5, Aorta})
        ASSERT_TRUE(Element::Find(uid)->GetWorkingObject()->Intersects(region->GetObject())) << uid;

    testsupport::LogCapture log;
    Answers answers;
    area->CheckAreaOfInterestIntersections(progress, answers.Callback());
    const std::vector<OverlapInfo>& r = answers.results;
    ASSERT_EQ(r.size(), 4u);
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        if (r[i].element->GetUid() == LeftLung) EXPECT_EQ(r[i + 1].element->GetUid(), RightLung);
        if (r[i].element->GetUid() == Heart) EXPECT_EQ(r[i + 1].element->GetUid(), Aorta);
    }
    EXPECT_NE(r.back().element->GetUid(), LeftLung);
    EXPECT_NE(r.back().element->GetUid(), Heart);
    EXPECT_TRUE(log.HasMessage("Why can't we find this (2000999)?!")) << "the lung's companion without element";
    EXPECT_EQ(progress.GetTotal(), std::int32_t(area->GetAnatomicalStructures().GetElementCount()));
    EXPECT_EQ(progress.GetCount(), progress.GetTotal());
}

TEST_F(TinyChest, AreasAreClassifiedOnceUntilTheyAreCleared) {
    ASSERT_TRUE(AddArea(30, 66, 40, 100, 48));
    Answers first, second;
    area->CheckAreaOfInterestIntersections(progress, first.Callback());
    const std::uint64_t classified = Element::GetOverlapClassificationCount();
    area->CheckAreaOfInterestIntersections(progress, second.Callback());
    EXPECT_EQ(Element::GetOverlapClassificationCount(), classified) << "the second query reuses the answers";
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(Sorted(second.results), Sorted(first.results));

    // A second area is classified on its own; the first keeps its answers.
    ASSERT_TRUE(AddArea(80, 100, 50, 80, 60));
    Answers both;
    area->CheckAreaOfInterestIntersections(progress, both.Callback());
    EXPECT_GT(Element::GetOverlapClassificationCount(), classified);
    EXPECT_EQ(both.results.size(), first.results.size() + 2);

    area->ClearAreasOfInterest();
    Answers none;
    area->CheckAreaOfInterestIntersections(progress, none.Callback());
    EXPECT_EQ(none.calls, 1);
    EXPECT_TRUE(none.results.empty());
    const std::uint64_t cleared = Element::GetOverlapClassificationCount();
    ASSERT_TRUE(AddArea(30, 66, 40, 100, 48));
    Answers again;
    area->CheckAreaOfInterestIntersections(progress, again.Callback());
    EXPECT_GT(Element::GetOverlapClassificationCount(), cleared) << "a new area is classified afresh";
    EXPECT_EQ(Sorted(again.results), Sorted(first.results));
}

TEST_F(TinyChest, TheDrillIsABlueSphereThenACapsuleThatStaysBlue) {
    boost::signals2::scoped_connection drill = BodyArea::DrillToolChanged().connect([this] { ++drillChanges; });
    const glm::dvec4 origin = World(HeartCentre);
    area->SetDrillTool(origin, origin, 3.0f);
    Element* region = area->GetDrillRegion();
    ASSERT_TRUE(region);
    EXPECT_EQ(region->GetName(), "Drill Tool Region");
    EXPECT_EQ(region->GetColor(), Color(0, 0, 255, 255));
    EXPECT_EQ(area->GetCustomObjects().Contains(region->GetUid()), region);
    EXPECT_TRUE(region->shownLeft && region->shownRight);
    double box[6];
    region->GetObject()->GetBounds().GetBounds(box);
    // The sphere's facets lie a little inside its radius.
    EXPECT_NEAR(box[0], HeartCentre.x - 3, 0.05);
    EXPECT_NEAR(box[1], HeartCentre.x + 3, 0.05);

    area->SetDrillTool(origin, World(HeartCentre + glm::dvec3(0, 0, 10)), 3.0f);
    EXPECT_EQ(area->GetDrillRegion(), region) << "made once, then reused";
    EXPECT_EQ(region->GetColor(), Color(0, 0, 255, 255));
    region->GetObject()->GetBounds().GetBounds(box);
    EXPECT_NEAR(box[4], HeartCentre.z - 3, 0.05);
    EXPECT_NEAR(box[5], HeartCentre.z + 13, 0.05);
    EXPECT_EQ(drillChanges, 2);

    area->ClearDrillTool();
    EXPECT_FALSE(region->GetObject());
    EXPECT_EQ(area->GetCustomObjects().Contains(region->GetUid()), nullptr);
    EXPECT_EQ(drillChanges, 3);
}

TEST_F(TinyChest, AFirstDrillCapsuleHasTheRegionsOwnColour) {
    area->SetDrillTool(World(HeartCentre), World(HeartCentre + glm::dvec3(5, 0, 0)), 2.0f);
    ASSERT_TRUE(area->GetDrillRegion());
    EXPECT_EQ(area->GetDrillRegion()->GetColor(), Color(76, 127, 126, 255));
}

TEST_F(TinyChest, TheDrillQueryOverASphereInsideTheHeartAnswersTheHeart) {
    area->SetDrillSphere(World(HeartCentre), 3.0f, Color(0, 0, 255, 255));
    Answers answers;
    area->CalculateDrillIntersections(progress, answers.Callback());
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(Sorted(answers.results), (std::vector<Entry>{{Heart, 3, true}, {Aorta, 3, false}}));
    EXPECT_EQ(SelectedUids(), (std::vector<std::int32_t>{Heart, Aorta}));
}

TEST_F(TinyChest, AQueryWithAnEmptyAnswerEmptiesTheSelection) {
    Element::AddToSelection({Element::Find(Heart)});
    selectionChanges = 0;
    Answers answers;
    area->CalculateDrillIntersections(progress, answers.Callback());
    EXPECT_EQ(answers.calls, 1);
    EXPECT_TRUE(answers.results.empty());
    EXPECT_TRUE(Element::GetSelectionList().empty());
    EXPECT_GE(selectionChanges, 1) << "the selection-changed signal fires";
}

TEST_F(TinyChest, TheProximityTargetIsAYellowCrosshairAmongTheBodyAreaTools) {
    area->SetProximityTarget(World(HeartCentre));
    Element* target = area->GetProximityTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetName(), "Proximity Tool Target");
    EXPECT_EQ(target->GetColor(), Color(255, 255, 0, 255));
    EXPECT_EQ(area->GetBodyAreaTools().Contains(target->GetUid()), target);
    double box[6];
    target->GetObject()->GetBounds().GetBounds(box);
    EXPECT_NEAR(box[0], HeartCentre.x - 5, 1e-3);
    EXPECT_NEAR(box[3], HeartCentre.y + 5, 1e-3);

    area->SetProximityTarget(World(HeartCentre + glm::dvec3(10, 0, 0)));
    EXPECT_EQ(area->GetProximityTarget(), target);
    target->GetObject()->GetBounds().GetBounds(box);
    EXPECT_NEAR(box[0], HeartCentre.x + 5, 1e-3);

    area->ClearProximityTarget();
    EXPECT_FALSE(target->GetObject());
    EXPECT_EQ(area->GetBodyAreaTools().Contains(target->GetUid()), nullptr);
}

TEST_F(TinyChest, NearbyStructuresWithinDistanceZeroAreThoseHoldingThePoint) {
    // A template transform that is not the identity: the search still finds
    // the heart holding its own centre at distance 0.
    area->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), glm::radians(20.0), glm::dvec3(0, 0, 1)),
                               glm::dvec4(3.0, -4.0, 2.0, 1.0), glm::dvec4(1.0));
    Answers inside;
    area->FindNearbyStructures(glm::dvec4(HeartCentre, 1.0), 0.0, inside.Callback());
    EXPECT_EQ(inside.calls, 1);
    EXPECT_EQ(Sorted(inside.results), (std::vector<Entry>{{Heart, 3, true}}));
    EXPECT_EQ(SelectedUids(), (std::vector<std::int32_t>{Heart}));

    // Between the lungs, below the heart: nothing holds the point; within
    // 20 the nearest come in ascending distance.
    Answers near;
    area->FindNearbyStructures(glm::dvec4(64.0, 30.0, 48.0, 1.0), 0.0, near.Callback());
    EXPECT_TRUE(near.results.empty());
    Answers around;
    area->FindNearbyStructures(glm::dvec4(64.0, 30.0, 48.0, 1.0), 20.0, around.Callback());
    ASSERT_FALSE(around.results.empty());
    EXPECT_TRUE(std::all_of(around.results.begin(), around.results.end(), [](const OverlapInfo& i) { return i.sides == 3; }));
}

TEST_F(TinyChest, ElementsNearGiveWorldDistancesAsASerialSearchDoes) {
    // A rigid template transform keeps distances: each structure's distance
    // in the world equals the one its mesh gives in template space.
    area->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), glm::radians(30.0), glm::dvec3(0, 0, 1)),
                               glm::dvec4(10.0, -5.0, 7.0, 1.0), glm::dvec4(1.0));
    for (const glm::dvec3& probe : {glm::dvec3(64, 30, 48), HeartCentre, glm::dvec3(0, 0, 0), glm::dvec3(40, 60, 60)}) {
        const glm::dvec4 world = World(probe);
        BodyArea::NearStructures out;
        area->FindElementsNear(world, out, false);

        std::map<std::int32_t, double> serial;
        const glm::dvec3 t(area->WorldToTemplate(world));
        for (const auto& [parent, members] : area->GetAnatomicalStructures().GetElements())
            for (Element* member : members) {
                const ComplexObject::Pointer mesh = member->GetWorkingObject();
                if (!mesh) continue;
                double squared = 0.0;
                mesh->FindClosestPoint(t, squared);
                serial[member->GetUid()] = std::sqrt(squared);
            }
        ASSERT_EQ(out.size(), serial.size());
        for (const auto& [distance, uid] : out) {
            ASSERT_EQ(serial.count(uid), 1u) << uid;
            EXPECT_NEAR(distance, serial[uid], 1e-6) << uid << " from " << probe.x << ", " << probe.y << ", " << probe.z;
        }
    }
}

// A mesh the marching cubes left in a volume's group, with every matrix of
// the chain away from the identity: the view, the set's alignment and the
// volume's origin. Where the 2D and 3D passes draw its centre, the search
// finds it at 0 mm, and 5 mm outside it at 5 mm.
TEST_F(TinyChest, AComputedMeshIsFoundWhereItIsDrawn) {
    auto set = std::make_shared<VolumeTexture>();
    auto volume = std::make_shared<BasicVolumeTexture>(String());
    set->AddVolume(volume);
    volume->SetOrigin(glm::dvec4(120.0, 0.0, 0.0, 1.0));
    set->SetGlobalTransform(glm::rotate(glm::dmat4(1.0), glm::radians(15.0), glm::dvec3(0, 1, 0)),
                            glm::dvec4(4.0, 9.0, -6.0, 1.0), glm::dvec4(1.0));
    set->Update();
    ASSERT_NE(set->GetInverseModelMatrix(), glm::dmat4(1.0));
    area->SetScanVolumes(set);
    area->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), glm::radians(20.0), glm::dvec3(0, 0, 1)),
                               glm::dvec4(3.0, -4.0, 2.0, 1.0), glm::dvec4(1.0));
    area->SetViewTransform(glm::rotate(glm::dmat4(1.0), glm::radians(-10.0), glm::dvec3(1, 0, 0)),
                           glm::dvec4(-7.0, 5.0, 11.0, 1.0), 1.0);
    area->SetCentreOffset(glm::dvec4(30.0, -20.0, 10.0, 1.0));

    // Far from every structure of the chest, in the volume's own space.
    const glm::dvec3 centre(400.0, 300.0, 250.0);
    Element* sphere = Element::CreateCustom("Marching Cubes");
    Element::AttachObject(sphere, ComplexObject::MakeSphere(centre, 10.0f, 64, 32), Element::KindReference);
    ElementGroup::AddElement(&volume->GetElementGroup(), sphere, false);

    // The views draw a volume's objects with the scene matrix alone, the
    // template's structures with the template matrix after it: the group's
    // point q is drawn where template point T^-1 q is (shown by pixels in
    // BodyAreaPickComputedMeshTest).
    const glm::dmat4 groupToTemplate = glm::inverse(area->GetTemplateMatrix());
    const glm::dvec4 onTemplate = groupToTemplate * glm::dvec4(centre, 1.0);
    Answers inside;
    area->FindNearbyStructures(onTemplate, 0.0, inside.Callback());
    EXPECT_EQ(inside.calls, 1);
    EXPECT_EQ(Sorted(inside.results), (std::vector<Entry>{{sphere->GetUid(), 3, false}}));

    // Rigid matrices keep distances: 5 mm off the surface, 5 mm away.
    const glm::dvec4 outside =
        area->TemplateToWorld(groupToTemplate * glm::dvec4(centre + glm::dvec3(0.0, 15.0, 0.0), 1.0));
    BodyArea::NearStructures near;
    area->FindElementsNear(outside, near, false);
    bool found = false;
    for (const auto& [distance, uid] : near)
        if (uid == sphere->GetUid()) {
            found = true;
            EXPECT_NEAR(distance, 5.0, 0.1);
        }
    EXPECT_TRUE(found);
    ElementGroup::RemoveElement(&volume->GetElementGroup(), sphere);
    area->SetScanVolumes(nullptr);
}

struct ToolCase {
    const char* name;
    enum Group { Anatomy, Set, Volume } group;
    glm::dvec3 toolCentre;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

class CustomTools : public TinyChest, public testing::WithParamInterface<ToolCase> {};

// Template translated by (-50, 0, 0), the volume's origin by (120, 0, 0): a
// tool from the volume's group comes back by both, one from the set's group
// by the template's, one among the structures as it is. Left where it is,
// no tool would touch the heart.
TEST_P(CustomTools, AreCarriedFromTheirGroupIntoTemplateSpace) {
    const ToolCase& c = GetParam();
    auto set = std::make_shared<VolumeTexture>();
    auto volume = std::make_shared<BasicVolumeTexture>(String());
    set->AddVolume(volume);
    volume->SetOrigin(glm::dvec4(120.0, 0.0, 0.0, 1.0));
    ASSERT_EQ(set->GetInverseModelMatrix(), glm::dmat4(1.0));
    ASSERT_EQ(volume->GetInverseModelMatrix() * glm::dvec4(0, 0, 0, 1), glm::dvec4(-120.0, 0.0, 0.0, 1.0));
    area->SetScanVolumes(set);
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(-50.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));

    Element* tool = Element::CreateCustom("Custom Tool");
    Element::AttachObject(tool, ComplexObject::MakeSphere(c.toolCentre, 2.0f, 24, 12), Element::KindTool);
    ElementGroup* group = c.group == ToolCase::Anatomy ? &area->GetAnatomicalStructures()
                          : c.group == ToolCase::Set   ? &set->GetElementGroup()
                                                       : &volume->GetElementGroup();
    ElementGroup::AddElement(group, tool, false);

    Answers answers;
    area->CalculateCustomToolIntersections(progress, answers.Callback(), tool);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(Sorted(answers.results), (std::vector<Entry>{{Heart, 3, true}, {Aorta, 3, false}}));
    ElementGroup::RemoveElement(group, tool);
    area->SetScanVolumes(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomTools,
                         testing::Values(ToolCase{"AmongTheStructuresAsItIs", ToolCase::Anatomy, HeartCentre},
                                         ToolCase{"FromTheSetsGroupByTheTemplate", ToolCase::Set,
                                                  HeartCentre + glm::dvec3(-50, 0, 0)},
                                         ToolCase{"FromAVolumesGroupByTemplateAndVolume", ToolCase::Volume,
                                                  HeartCentre + glm::dvec3(70, 0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TinyChest, ACustomToolQueryWithoutToolOrVolumeSetDoesNotAnswer) {
    Element* tool = Element::CreateCustom("Custom Tool");
    Element::AttachObject(tool, ComplexObject::MakeSphere(HeartCentre, 2.0f, 24, 12), Element::KindTool);
    Answers answers;
    area->CalculateCustomToolIntersections(progress, answers.Callback(), tool);
    area->SetScanVolumes(std::make_shared<VolumeTexture>());
    area->CalculateCustomToolIntersections(progress, answers.Callback(), nullptr);
    EXPECT_EQ(answers.calls, 0);
    area->SetScanVolumes(nullptr);
}

}  // namespace
