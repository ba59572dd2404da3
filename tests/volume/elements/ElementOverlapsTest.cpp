// Which structures of a group a tool mesh touches: one structure's answer
// by its phrase (sided or not), its mesh and the bounding boxes first; and
// the group's answer on its pool, each hit followed by its report
// companions, equal to testing the members one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gui/widgets/ProgressIndicator.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/OverlapInfo.h"
#include "volume/elements/StructureReportTables.h"

namespace {

// Side 1 where x >= 10, side 2 where x <= 10.
const glm::dvec4 Plane{-1.0, 0.0, 0.0, 10.0};
// The % word in the text is what makes a phrase sided. With it the answer depends on the plane:
// the plane's value is 10 - x, so x = 20 gives -10 and side 1, and x = 0 gives 10 and side 2.
const char* const SidedText = "The %LeftRightUpDownSideways part is clear.";
// Without that word the plane plays no part, and a touched structure is reported with both sides,
// 3.
const char* const PlainText = "The part is clear.";

// None means that the structure gets no entry in the phrase table at all, not an entry with an
// empty text.
enum class Phrase { None, Plain, Sided };

ComplexObject::Pointer Sphere(const glm::dvec3& centre, float radius) {
    return ComplexObject::MakeSphere(centre, radius, 24, 12);
}

// Also used to build the expected phrases, so the tables and the checks get their text from one
// place.
StructurePhrase PhraseOf(Phrase kind) {
    StructurePhrase phrase;
    phrase.phrase = String(kind == Phrase::Sided ? SidedText : PlainText);
    phrase.excluded = false;
    return phrase;
}

// The phrase and companion tables of the structures a test makes; both
// tables are emptied again afterwards.
class OverlapTables : public testing::Test {
protected:
    // The tables are shared by the whole process. Without this, the entries of one test would
    // still be in force in the next.
    void TearDown() override {
        ReplaceStructurePhrases({});
        ReplaceReportCompanions({});
    }

    // Makes an element and publishes its phrase. A null mesh leaves it without one. Replacing
    // swaps the whole table, so the fixture keeps all its entries and hands over the full set each
    // time.
    Element* Structure(Phrase kind, const ComplexObject::Pointer& mesh) {
        Element* element = Element::CreateCustom("Structure");
        if (mesh) Element::AttachObject(element, mesh, Element::KindReference);
        if (kind != Phrase::None) phrases[element->GetUid()] = PhraseOf(kind);
        ReplaceStructurePhrases(phrases);
        return element;
    }

    // Adds one companion and publishes the whole table again. A structure may have several: the
    // calls add entries and don't overwrite an earlier one.
    void Companion(const Element* of, std::int32_t uid) {
        companions.emplace(of->GetUid(), uid);
        ReplaceReportCompanions(companions);
    }

    StructurePhraseTable phrases;
    ReportCompanionTable companions;
};

struct ClassifyCase {
    const char* name;
    Phrase phrase;
    bool hasMesh;
    glm::dvec3 centre;
    float radius;
    glm::dvec3 toolCentre;
    float toolRadius;
    // 0 for not touched, 1 or 2 for one side of the plane, 3 for both sides or for a touched
    // structure with a plain phrase.
    std::int32_t sides;
    // True when the bounding boxes alone settled that there is no contact.
    bool skippedByBox;
};

// Makes a failing case print its name in place of its raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* out) { *out << c.name; }

class ClassifyOverlapCases : public OverlapTables, public testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifyOverlapCases, SidesComeFromThePhraseTheMeshAndTheBoxes) {
    const ClassifyCase& c = GetParam();
    Element* element = Structure(c.phrase, c.hasMesh ? Sphere(c.centre, c.radius) : nullptr);
    const ComplexObject::Pointer tool = Sphere(c.toolCentre, c.toolRadius);

    // The count runs on through the whole process, so the test compares the difference over one
    // call.
    const std::uint64_t before = Element::GetOverlapClassificationCount();
    // Starts as the opposite of what is expected, so the check passes only if ClassifyOverlap
    // writes the flag in every case, including those where it returns early.
    bool skipped = !c.skippedByBox;
    const OverlapInfo info = Element::ClassifyOverlap(element, tool, Plane, &skipped);
    EXPECT_EQ(info.sides, c.sides);
    EXPECT_EQ(skipped, c.skippedByBox);
    // The count goes up for each structure that has both a phrase and a mesh, even when the boxes
    // then rule it out. A missing phrase or mesh ends the call before it is counted.
    const bool classified = c.phrase != Phrase::None && c.hasMesh;
    EXPECT_EQ(Element::GetOverlapClassificationCount() - before, classified ? 1u : 0u);
    // A mesh test's answer names the structure and its phrase, touched or
    // not; the checks before it give the empty answer.
    if (classified && !c.skippedByBox) {
        EXPECT_EQ(info.element, element);
        ASSERT_TRUE(info.phrase);
        EXPECT_EQ(info.phrase->phrase, PhraseOf(c.phrase).phrase);
    } else {
        EXPECT_EQ(info.element, nullptr);
        EXPECT_FALSE(info.phrase);
    }
}

// In BoxesMeetButSurfacesDoNot the tool's box starts at 3.8 - 2 = 1.8, inside the structure's box
// that ends at 3, yet the centres are about 5.37 apart, more than the radii's sum of 5. In
// UnsidedHoldingTheTool the surfaces don't cross: the tool of radius 2 sits wholly inside the
// sphere of radius 3 and still counts as touching. SidedAcrossThePlane has the tool from x = 8 to
// 12, on both sides of x = 10, hence 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyOverlapCases,
    testing::Values(
        ClassifyCase{"WithoutAPhraseNothing", Phrase::None, true, {0, 0, 0}, 3, {0, 0, 0}, 2, 0, false},
        ClassifyCase{"WithoutAMeshNothing", Phrase::Plain, false, {0, 0, 0}, 3, {0, 0, 0}, 2, 0, false},
        ClassifyCase{"BoxesApartSettleItWithoutAMeshTest", Phrase::Plain, true, {0, 0, 0}, 3, {20, 20, 0}, 2, 0,
                     true},
        ClassifyCase{"BoxesMeetButSurfacesDoNot", Phrase::Plain, true, {0, 0, 0}, 3, {3.8, 3.8, 0}, 2, 0, false},
        ClassifyCase{"UnsidedHoldingTheTool", Phrase::Plain, true, {20, 0, 0}, 3, {20, 0, 0}, 2, 3, false},
        ClassifyCase{"UnsidedCrossedByTheTool", Phrase::Plain, true, {0, 0, 0}, 3, {3, 0, 0}, 1, 3, false},
        ClassifyCase{"SidedWherePlaneValuesAreNegative", Phrase::Sided, true, {20, 0, 0}, 3, {20, 0, 0}, 2, 1,
                     false},
        ClassifyCase{"SidedWherePlaneValuesArePositive", Phrase::Sided, true, {0, 0, 0}, 3, {0, 0, 0}, 2, 2, false},
        ClassifyCase{"SidedAcrossThePlane", Phrase::Sided, true, {10, 0, 0}, 5, {10, 0, 0}, 2, 3, false},
        ClassifyCase{"SidedCrossedOnThePositiveSide", Phrase::Sided, true, {0, 0, 0}, 3, {3, 0, 0}, 1, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlapTables, NoToolGivesTheEmptyAnswer) {
    Element* element = Structure(Phrase::Plain, Sphere({0, 0, 0}, 3));
    // A null tool gives the empty answer although the structure has both a phrase and a mesh. The
    // skip flag is optional and left out here.
    const OverlapInfo info = Element::ClassifyOverlap(element, nullptr, Plane);
    EXPECT_EQ(info.sides, 0);
    EXPECT_EQ(info.element, nullptr);
}

// (uid, sides, phrase text or "-") of an answer, for comparing lists.
using Entry = std::tuple<std::int32_t, std::int32_t, std::string>;

// Turns an answer into plain values that can be ordered and compared. An answer without an element
// gets uid 0.
Entry EntryOf(const OverlapInfo& info) {
    return {info.element ? info.element->GetUid() : 0, info.sides, info.phrase ? std::string(info.phrase->phrase) : "-"};
}

// The pool's threads finish in no fixed order, so lists are compared after sorting.
std::vector<Entry> Sorted(const std::vector<OverlapInfo>& answers) {
    std::vector<Entry> entries;
    for (const OverlapInfo& info : answers) entries.push_back(EntryOf(info));
    std::sort(entries.begin(), entries.end());
    return entries;
}

class GroupOverlaps : public OverlapTables {
protected:
    ElementGroup group{String("Overlap Structures"), false, ElementGroup::ToolRootUid};
    ProgressIndicator progress;
};

TEST_F(GroupOverlaps, EachHitIsFollowedByItsCompanionsAndMissingOnesAreLogged) {
    // a (sided, touched where x <= 10) with companions d and a uid the
    // registry lacks; b (plain, touched) with companion c, which has no
    // phrase and is touched too; d is far away and has companion e, which
    // is not followed.
    Element* a = Structure(Phrase::Sided, Sphere({0, 0, 0}, 3));
    Element* b = Structure(Phrase::Plain, Sphere({0, 6, 0}, 3));
    // Lacks a phrase, so its own test gives nothing although the tool touches it. It can reach the
    // answer solely as a companion of b.
    Element* c = Structure(Phrase::None, Sphere({0, 6, 0}, 2));
    Element* d = Structure(Phrase::Plain, Sphere({100, 0, 0}, 3));
    Element* e = Structure(Phrase::Plain, Sphere({200, 0, 0}, 3));
    const std::int32_t missing = 123456789;
    // Makes sure that the uid really is unknown, since the logged message expected below depends
    // on it.
    ASSERT_EQ(Element::Find(missing), nullptr);
    Companion(a, d->GetUid());
    Companion(a, missing);
    Companion(b, c->GetUid());
    Companion(d, e->GetUid());
    for (Element* member : {a, b, c, d, e}) ElementGroup::AddElement(&group, member, false);

    testsupport::LogCapture log;
    // Starts with three empty entries, so the size check also shows that the old content is
    // dropped and not added to.
    std::vector<OverlapInfo> out(3);
    const ElementGroup::OverlapRun run =
        ElementGroup::ComputeOverlaps(&group, progress, Sphere({0, 3, 0}, 2), Plane, out);

    ASSERT_EQ(out.size(), 4u);
    // Whether a or b comes first depends on the threads, so the loop looks for each and checks the
    // entry right after it. That pair has to stay together.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].element == a) {
            // Stops the test before the next entry is read if the structure is last in the list.
            ASSERT_LT(i + 1, out.size());
            EXPECT_EQ(out[i].sides, 2);
            EXPECT_EQ(out[i + 1].element, d) << "the companion right after its structure";
            EXPECT_EQ(out[i + 1].sides, 2) << "with the structure's sides";
            ASSERT_TRUE(out[i + 1].phrase);
            EXPECT_EQ(out[i + 1].phrase->phrase, PlainText) << "and its own phrase";
        }
        if (out[i].element == b) {
            ASSERT_LT(i + 1, out.size());
            EXPECT_EQ(out[i + 1].element, c);
            EXPECT_FALSE(out[i + 1].phrase) << "a companion without a phrase is reported without one";
        }
    }
    // The tool is 3 away from both a and b, less than the radii's sum of 5, so both are hits. d is
    // too far to be hit and takes side 2 from a; c takes 3 from b. e is missing because a
    // companion's own companions are not followed.
    EXPECT_EQ(Sorted(out), Sorted({{2, a, PhraseOf(Phrase::Sided)},
                                   {3, b, PhraseOf(Phrase::Plain)},
                                   {3, c, std::nullopt},
                                   {2, d, PhraseOf(Phrase::Plain)}}));
    EXPECT_TRUE(log.HasMessage("Why can't we find this (123456789)?!"));
    // One job for each member, counting c without a phrase and the two far away. The progress must
    // reach the same number as its total.
    EXPECT_EQ(run.jobs, 5u);
    EXPECT_EQ(progress.GetTotal(), 5);
    EXPECT_EQ(progress.GetCount(), 5);
}

TEST_F(GroupOverlaps, ManyMembersOnThePoolGiveWhatTestingEachInTurnGives) {
    // A grid of 8 x 8 x 5 small spheres, every other one sided, and a tool
    // sphere in the middle of the grid that crosses the plane x = 10.
    std::vector<Element*> members;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 5; ++k) {
                // Neighbours in the grid alternate between sided and plain, so the tool meets both
                // kinds on each side of the plane.
                const Phrase kind = (i + j + k) % 2 ? Phrase::Sided : Phrase::Plain;
                members.push_back(Structure(kind, Sphere({i * 3.0, j * 3.0, k * 3.0}, 1.2f)));
                ElementGroup::AddElement(&group, members.back(), false);
            }
    // The grid reaches from 0 to 21 in x and y and from 0 to 12 in z, so this is its centre. The
    // tool spans x from 4 to 17 and leaves the outer spheres untouched.
    const ComplexObject::Pointer tool = Sphere({10.5, 10.5, 6.0}, 6.5f);

    std::vector<OverlapInfo> serial;
    std::size_t serialSkipped = 0;
    {
        // A copy of the tool: the serial answers must not depend on what the
        // pool's run leaves in the tool (its edge list).
        const ComplexObject::Pointer copy = tool->Transformed(glm::dmat4(1.0));
        for (Element* member : members) {
            bool skipped = false;
            const OverlapInfo info = Element::ClassifyOverlap(member, copy, Plane, &skipped);
            serialSkipped += skipped ? 1 : 0;
            // Misses are dropped, as the group's answer holds hits alone. No companions are set
            // here, so the two lists can be compared directly.
            if (info.sides != 0) serial.push_back(info);
        }
    }
    // Guards on the test's own setup: with too few hits or skips, the comparison below could pass
    // without showing much.
    ASSERT_GT(serial.size(), 20u);
    ASSERT_GT(serialSkipped, 100u);
    const auto sides = [&](std::int32_t wanted) {
        return std::count_if(serial.begin(), serial.end(), [&](const OverlapInfo& i) { return i.sides == wanted; });
    };
    ASSERT_GT(sides(1), 0) << "the grid has sided members touched on each side and across";
    ASSERT_GT(sides(2), 0);
    ASSERT_GT(sides(3), 0);

    std::vector<OverlapInfo> out;
    const ElementGroup::OverlapRun run = ElementGroup::ComputeOverlaps(&group, progress, tool, Plane, out);
    EXPECT_EQ(Sorted(out), Sorted(serial));
    EXPECT_EQ(run.threads, ElementGroup::OverlapThreadCount(std::thread::hardware_concurrency()));
    EXPECT_EQ(run.jobs, members.size());
    // The box check must settle the same number of members on the pool as in turn, so the shortcut
    // does not depend on how the work is split.
    EXPECT_EQ(run.skippedByBox, serialSkipped);
    EXPECT_EQ(progress.GetCount(), std::int32_t(members.size()));
}

TEST_F(GroupOverlaps, WithoutAToolTheAnswerIsEmptiedAndNothingRuns) {
    ElementGroup::AddElement(&group, Structure(Phrase::Plain, Sphere({0, 0, 0}, 3)), false);
    // Two entries are put in beforehand to show that the list is emptied even though no job runs.
    std::vector<OverlapInfo> out(2);
    const std::uint64_t before = Element::GetOverlapClassificationCount();
    const ElementGroup::OverlapRun run = ElementGroup::ComputeOverlaps(&group, progress, nullptr, Plane, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(run.jobs, 0u);
    EXPECT_EQ(Element::GetOverlapClassificationCount(), before);
}

// Twice the processors less one: 4 gives 7. The standard library may report 0 processors when it
// can't tell, and that must still give one thread, or the jobs would have nothing to run on.
TEST(OverlapThreadCount, IsTwiceTheProcessorsLessOneAndNeverNone) {
    const std::pair<unsigned, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 3}, {4, 7}, {8, 15}};
    for (const auto& [processors, threads] : cases)
        EXPECT_EQ(ElementGroup::OverlapThreadCount(processors), threads) << processors << " processors";
}

}  // namespace
