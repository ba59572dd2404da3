// The report the headset shows for an overlap list: headings in ascending
// id order with their trimmed titles, one structure link a line, both sides
// of a structure whose record names its side, and the "No objects" text
// when no heading of the list has a title. Then the document's side: the
// report kept and handed to the viewer, and one area query at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "vr/scene/ControllerScene.h"
#include "vr/scene/OverlapReport.h"

using namespace controllertest;

namespace {

// The id goes into the entry as well as into the table's key in SetUp, so the two must be given
// the same value.
DiagnosticEntry Heading(std::int32_t id, const char* title, std::int32_t order) {
    DiagnosticEntry entry;
    entry.id = id;
    entry.title = title;
    entry.order = order;
    return entry;
}

// The phrase record is filled in on each call, so an entry without a record has to be built by
// hand, as the "No objects" test does. As the expected texts show, sides 2 turns the placeholder
// into "right" and sides 3 gives one line for each side.
OverlapInfo Item(Element* element, std::int32_t sides, std::int32_t heading, const char* text, bool excluded = false) {
    OverlapInfo item;
    item.sides = sides;
    item.element = element;
    StructurePhrase phrase;
    phrase.headingId = heading;
    phrase.phrase = text;
    phrase.excluded = excluded;
    item.phrase = phrase;
    return item;
}

// The text is compared exactly, so the space before the closing brace and the line break count.
// The name is passed in, not read from the element, because a line shows the phrase: the element
// "Lung" appears as "Upper right lobe".
std::string Link(const Element* element, const std::string& name) {
    return "<{" + std::to_string(element->GetUid()) + ", " + name + " }>\n";
}

class OverlapReportText : public testing::Test {
protected:
    void SetUp() override {
        // Ids and orders disagree: the report follows the ids.
        ReportHeadingTable headings{{10, Heading(10, "  Lungs ", 30)},
                                    {20, Heading(20, "Heart", 20)},
                                    {30, Heading(30, "Bones\t", 10)}};
        // The tables outlive the test, which is why TearDown replaces them with empty ones. The
        // headings are moved from here and must not be read afterwards.
        ReplaceReportTables({}, std::move(headings), {});
        lung = Element::CreateCustom("Lung");
        heart = Element::CreateCustom("Heart");
        rib = Element::CreateCustom("Rib");
        spine = Element::CreateCustom("Spine");
        loose = Element::CreateCustom("Loose structure");
    }
    void TearDown() override { ReplaceReportTables({}, {}, {}); }

    Element *lung = nullptr, *heart = nullptr, *rib = nullptr, *spine = nullptr, *loose = nullptr;
};

TEST_F(OverlapReportText, ThreeGroupsGiveTheExactText) {
    // The list is out of order on purpose: heading 30 comes first, spine stands before rib, heart
    // appears twice and the last entry is excluded. The placeholder in the middle of a phrase
    // becomes a lower-case "right", and the phrase's first letter is then a capital.
    const std::vector<OverlapInfo> list{Item(spine, 0, 30, "spinal column"),
                                        Item(heart, 0, 20, " heart muscle "),
                                        Item(rib, 1, 30, "fourth rib"),
                                        Item(lung, 2, 10, "upper %LeftRightUpDownSideways lobe"),
                                        Item(heart, 0, 20, " heart muscle "),
                                        Item(loose, 0, 20, "left out", true)};
    const OverlapReport report = BuildOverlapReport(list);
    // A group is its heading, its links and an empty line, which the last group has too. Rib is
    // expected before spine although the list has them the other way round.
    const std::string want = "Lungs\n" + Link(lung, "Upper right lobe") + "\n" +
                             "Heart\n" + Link(heart, "Heart muscle") + "\n" +
                             "Bones\n" + Link(rib, "Fourth rib") + Link(spine, "Spinal column") + "\n";
    EXPECT_EQ(report.text, want);
    // Six entries less the excluded one make five, so the repeated heart is still counted here
    // although it gives a single line in the text.
    EXPECT_EQ(report.reportOverlaps.size(), 5u) << "the excluded entry is dropped before grouping";
    ASSERT_EQ(report.groups.size(), 3u);
    EXPECT_EQ(report.groups.begin()->first, 10);
}

TEST_F(OverlapReportText, GroupsFollowAscendingHeadingIdsNotTheReportOrder) {
    // The list starts with heading 30, which also has the lowest order value, 10. Neither the
    // list's order nor the order field would therefore put "Lungs" first; sorting by id does.
    const OverlapReport report =
        BuildOverlapReport({Item(rib, 0, 30, "rib"), Item(lung, 0, 10, "lung"), Item(heart, 0, 20, "heart")});
    const std::string& text = report.text;
    // The line break after "Heart" picks out the heading, since in a link the name is followed by
    // a space and the closing brace.
    const auto lungs = text.find("Lungs"), hearts = text.find("Heart\n"), bones = text.find("Bones");
    // npos is the largest value, so a missing "Bones" would let the last comparison pass. A
    // missing "Lungs" or "Heart" makes one of the comparisons fail by itself.
    ASSERT_NE(bones, std::string::npos);
    EXPECT_LT(lungs, hearts);
    EXPECT_LT(hearts, bones);
}

TEST_F(OverlapReportText, ASideThreeEntryWithThePlaceholderGivesALeftAndARightLine) {
    // The placeholder opens the phrase here, so the side itself takes the capital letter. Both
    // lines carry the same uid because they come from one entry.
    const OverlapReport report = BuildOverlapReport({Item(lung, 3, 10, "%LeftRightUpDownSideways lung")});
    EXPECT_EQ(report.text, "Lungs\n" + Link(lung, "Left lung") + Link(lung, "Right lung") + "\n");
    ASSERT_EQ(report.reportOverlaps.size(), 1u);
    EXPECT_EQ(report.reportOverlaps[0].sides, 3) << "the entry keeps its sides";
}

TEST_F(OverlapReportText, EveryGroupMissingFromTheTableGivesTheNoObjectsText) {
    OverlapInfo withoutRecord;
    withoutRecord.sides = 3;
    withoutRecord.element = loose;
    const OverlapReport report = BuildOverlapReport({Item(lung, 0, 77, "lung"), Item(rib, 0, 88, "rib"), withoutRecord});
    EXPECT_EQ(report.text, "No objects within the current QUV tool.");
    // The key is the largest 32-bit integer, so this group sorts after the groups of headings 77
    // and 88.
    EXPECT_EQ(report.groups.count(2147483647), 1u) << "the entry without a record has its own group";
    EXPECT_EQ(BuildOverlapReport({}).text, "No objects within the current QUV tool.");
}

TEST_F(OverlapReportText, AnEntryWithoutAStructureWritesNoLine) {
    // The entry without an element comes first in its group, so skipping it must neither stop the
    // heart's line nor leave a blank one.
    const OverlapReport report = BuildOverlapReport({Item(nullptr, 0, 20, "nothing"), Item(heart, 0, 20, "heart")});
    EXPECT_EQ(report.text, "Heart\n" + Link(heart, "Heart") + "\n");
}

// The document with a scene: the report is kept and shown, and the area
// query runs one at a time.
class DocumentReport : public ControllerScene {
protected:
    // The viewers capture local variables of the test body by reference, and those are gone by
    // now. The viewer is removed before the base class tears down, so that no report made there
    // can reach them.
    void TearDown() override {
        document->SetReportViewer(nullptr);
        ControllerScene::TearDown();
    }
};

TEST_F(DocumentReport, AListIsKeptReportedAndShown) {
    std::vector<String> shown;
    document->SetReportViewer([&shown](const String& text) { shown.push_back(text); });
    // A default entry has neither a record nor an element, so it is kept in the list but gives no
    // heading.
    std::vector<OverlapInfo> list{OverlapInfo{}};
    document->OnOverlapsFound(list);
    EXPECT_EQ(document->LastOverlaps().size(), 1u);
    EXPECT_EQ(document->LastReport(), "No objects within the current QUV tool.");
    EXPECT_EQ(shown, std::vector<String>{String("No objects within the current QUV tool.")});
}

TEST_F(DocumentReport, ASecondAreaTaskStartedWhileOneRunsReturnsAtOnce) {
    // Starting from true means the later check for false passes only if the viewer ran and its
    // nested call was refused.
    bool nestedRan = true;
    int reports = 0;
    document->SetReportViewer([&](const String&) {
        ++reports;
        nestedRan = document->RunAreaOverlapTask();
    });
    EXPECT_TRUE(document->RunAreaOverlapTask());
    EXPECT_EQ(reports, 1) << "an empty area list still reports";
    EXPECT_FALSE(nestedRan);
    // The viewer would start another nested task and count another report, so it goes before the
    // second run.
    document->SetReportViewer(nullptr);
    EXPECT_TRUE(document->RunAreaOverlapTask()) << "the flag is cleared afterwards";
}

TEST_F(DocumentReport, TheAreasSignalPostsTheQueryOnlyWithABodyArea) {
    // The counter is compared with its value at the start, so lists counted earlier do not matter.
    const std::uint64_t before = document->OverlapListCount();
    document->AreaCreatedCallback();
    EXPECT_EQ(document->OverlapListCount(), before) << "posted, not run";
    RunGLTasks();
    EXPECT_EQ(document->OverlapListCount(), before + 1);
    // Without a data object there is no body area to query. The tasks are still run below, because
    // a query posted by mistake would otherwise go unnoticed.
    TheDataSynk.Set(nullptr);
    document->AreaCreatedCallback();
    RunGLTasks();
    EXPECT_EQ(document->OverlapListCount(), before + 1);
}

}  // namespace
