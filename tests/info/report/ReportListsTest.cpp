// The report's list operations without a form: the entry text, the removal
// of excluded records and of duplicates, the item ordering (a strict weak
// ordering, unlike the comparison that leaves items without a record
// incomparable with everything) and the order of the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "info/report/ReportLists.h"
#include "info/report/ReportTables.h"
#include "info/report/ReportFixture.h"

namespace {

using namespace reporttest;

// Needs only the heading tables and two structures, so no window or form is made.
class ReportLists : public ::testing::Test {
protected:
    void SetUp() override {
        PlaceHeadings();
        // The blanks around the name let a test tell a trimmed name from a raw one.
        kidney = Element::CreateCustom("  Kidney  ");
        other = Element::CreateCustom("Other");
    }
    Element* kidney = nullptr;
    Element* other = nullptr;
};

// The name becomes part of the test's name, so it may hold letters and digits only. The record
// text is used only when withRecord is set.
struct LinkTextCase {
    const char* name;
    std::int32_t sides;
    bool withRecord;
    const char* recordText;
    bool withStructure;
    std::string expected;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const LinkTextCase& c, std::ostream* out) { *out << c.name; }

// ReportLists is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LinkText : public ReportLists, public ::testing::WithParamInterface<LinkTextCase> {};

TEST_P(LinkText, FollowsTheSideTheRecordAndTheFirstLetter) {
    const LinkTextCase& c = GetParam();
    OverlapInfo item = c.withRecord ? Item(kidney, c.sides, KidneyHeading, c.recordText)
                                    : ItemWithoutRecord(kidney, c.sides);
    // Cleared after the item is built, so a record with text is present and the empty result can
    // only come from the missing structure.
    if (!c.withStructure) item.element = nullptr;
    EXPECT_EQ(DiagnosticReportLists::MakeLinkText(item), c.expected);
}

// Sides 1 and 2 replace the placeholder with "Left" or "Right"; 0 and 3 name no single side and
// leave it. The capital goes to the first ASCII letter, wherever it stands: in "3rd rib" that is
// the r, and after the byte E9 it is the t.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkText,
    ::testing::Values(LinkTextCase{"SideZeroKeepsThePlaceholder", 0, true, "%LeftRightUpDownSideways kidney", true,
                                   "%LeftRightUpDownSideways kidney"},
                      LinkTextCase{"SideOneIsLeft", 1, true, "%LeftRightUpDownSideways kidney", true, "Left kidney"},
                      LinkTextCase{"SideTwoIsRight", 2, true, "%LeftRightUpDownSideways kidney", true, "Right kidney"},
                      LinkTextCase{"SideThreeKeepsThePlaceholder", 3, true, "%LeftRightUpDownSideways kidney", true,
                                   "%LeftRightUpDownSideways kidney"},
                      LinkTextCase{"FirstLetterNotFirstCharacter", 3, true, "3rd rib", true, "3Rd rib"},
                      LinkTextCase{"ByteAbove127IsNoLetter", 3, true, "\xE9tude", true, "\xE9Tude"},
                      LinkTextCase{"EmptyTextGivesTheTrimmedName", 3, true, "", true, "Kidney"},
                      LinkTextCase{"NoRecordGivesTheTrimmedName", 3, false, "", true, "Kidney"},
                      LinkTextCase{"NoStructureGivesNothing", 3, true, "heart", false, ""}),
    [](const ::testing::TestParamInfo<LinkTextCase>& info) { return std::string(info.param.name); });

// An item without a record has no excluded flag to read, so it has to stay. Of the four items only
// "x" goes, leaving "b", the bare item and "a".
TEST_F(ReportLists, RemoveExcludedKeepsTheOrderAndTheItemsWithoutARecord) {
    std::vector<OverlapInfo> items{Item(kidney, 3, KidneyHeading, "b"), Item(other, 3, HeartHeading, "x", true),
                                   ItemWithoutRecord(other), Item(other, 3, HeartHeading, "a")};
    DiagnosticReportLists::RemoveExcluded(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].phrase->phrase, "b");
    EXPECT_FALSE(items[1].phrase);
    EXPECT_EQ(items[2].phrase->phrase, "a");
}

TEST_F(ReportLists, RemoveDuplicatesDropsASameRecordASameTextAndASecondItemWithoutRecord) {
    Element* third = Element::CreateCustom("Third");
    std::vector<OverlapInfo> items{Item(kidney, 3, KidneyHeading, "kidney"),
                                   Item(kidney, 1, KidneyHeading, "kidney"),  // the same record
                                   Item(other, 3, KidneyHeading, "kidney"),   // the same text
                                   ItemWithoutRecord(other),
                                   ItemWithoutRecord(third),  // two null records are equal
                                   Item(third, 3, KidneyHeading, "ureter")};
    // The first of equal items survives, here the ones at 0, 3 and 5. The third goes although its
    // structure differs, because its heading and text match the first.
    DiagnosticReportLists::RemoveDuplicates(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].element, kidney);
    // Tells the two kidney items apart: the kept one has sides 3, the dropped one 1.
    EXPECT_EQ(items[0].sides, 3);
    EXPECT_FALSE(items[1].phrase);
    EXPECT_EQ(items[1].element, other);
    EXPECT_EQ(items[2].phrase->phrase, "ureter");
}

// The comparison as first written: items without a record compare false
// both ways with everything.
bool LiteralCompareItems(const OverlapInfo& x, const OverlapInfo& y) {
    if (!x.phrase || !y.phrase) return false;
    // Comparing lower-cased bytes puts "alpha" before "Beta"; raw bytes would put the capital B
    // first.
    auto lower = [](const String& s) { return LowerCaseBytes(s); };
    const std::int32_t hx = x.phrase->headingId, hy = y.phrase->headingId;
    if (hx == hy) return lower(x.phrase->phrase) < lower(y.phrase->phrase);
    // A disabled left side is never less, even against another disabled heading, so records under
    // two different disabled headings are equivalent whatever their texts.
    if (!DiagHeader::IsEnabled(hx)) return false;
    if (!DiagHeader::IsEnabled(hy)) return true;
    if (DiagHeader::GetOrder(hx) != DiagHeader::GetOrder(hy)) return DiagHeader::GetOrder(hx) < DiagHeader::GetOrder(hy);
    return lower(x.phrase->phrase) < lower(y.phrase->phrase);
}

// The failures of the four laws of a strict weak ordering over every pair
// and triple of the items.
template <class Less>
std::vector<std::string> OrderingFaults(const std::vector<OverlapInfo>& items, Less less) {
    // An empty result means that the comparison kept all four laws for these items.
    std::vector<std::string> faults;
    const std::size_t n = items.size();
    // Equivalent means that neither item is less than the other, which is how a sort sees
    // equality.
    auto equivalent = [&](std::size_t a, std::size_t b) { return !less(items[a], items[b]) && !less(items[b], items[a]); };
    for (std::size_t a = 0; a < n; ++a) {
        if (less(items[a], items[a])) faults.push_back("irreflexive " + std::to_string(a));
        for (std::size_t b = 0; b < n; ++b) {
            if (less(items[a], items[b]) && less(items[b], items[a]))
                faults.push_back("asymmetric " + std::to_string(a) + "," + std::to_string(b));
            // The work grows with the cube of the count: 8 items give 512 triples, so this suits
            // the small list and not the shuffled one.
            for (std::size_t c = 0; c < n; ++c) {
                if (less(items[a], items[b]) && less(items[b], items[c]) && !less(items[a], items[c]))
                    faults.push_back("transitive " + std::to_string(a) + std::to_string(b) + std::to_string(c));
                // The law the literal comparison breaks: in SmallList, item 0 ("Beta") and item 3
                // ("alpha" under kidneys) are both equivalent to item 2, which has no record, yet
                // 0 is less than 3 by heading order. That gives "incomparability 023".
                if (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))
                    faults.push_back("incomparability " + std::to_string(a) + std::to_string(b) + std::to_string(c));
            }
        }
    }
    return faults;
}

class ItemOrdering : public ReportLists {
protected:
    void SetUp() override {
        ReportLists::SetUp();
        // Comes after the base setup, which replaces the tables holding this heading.
        SetReportHeadingShown(RibHeading, false);
    }
    // The tables outlive the test, so the heading is switched back on for whoever uses them next.
    void TearDown() override { SetReportHeadingShown(RibHeading, true); }
    // Records under enabled and disabled headings, texts that differ in
    // case only, and items without a record.
    std::vector<OverlapInfo> SmallList() {
        return {Item(kidney, 3, HeartHeading, "Beta"),  Item(other, 3, HeartHeading, "alpha"),
                ItemWithoutRecord(kidney),              Item(kidney, 3, KidneyHeading, "alpha"),
                Item(other, 3, RibHeading, "aaa"),      ItemWithoutRecord(other),
                Item(kidney, 3, RibHeading, "zzz"),     Item(other, 3, KidneyHeading, "Gamma")};
    }
};

TEST_F(ItemOrdering, TheLiteralComparisonBreaksIncomparabilityAndOursIsAStrictWeakOrdering) {
    const std::vector<OverlapInfo> items = SmallList();
    // Without this, an empty fault list for CompareItems could just mean that the checker finds
    // nothing.
    EXPECT_FALSE(OrderingFaults(items, LiteralCompareItems).empty()) << "the checker sees the literal fault";
    // Compared with an empty vector so that a failure prints the faults themselves.
    EXPECT_EQ(OrderingFaults(items, DiagnosticReportLists::CompareItems), std::vector<std::string>{});
}

TEST_F(ItemOrdering, SortsRecordsByEnabledThenOrderThenTextAndPutsItemsWithoutRecordLast) {
    std::vector<OverlapInfo> items = SmallList();
    DiagnosticReportLists::SortElements(items);
    std::vector<std::string> texts;
    for (const OverlapInfo& item : items) texts.push_back(item.phrase ? std::string(item.phrase->phrase) : "-");
    // Heart's pair comes first with order 10, then the kidneys' with 20. "aaa" comes after "Gamma"
    // because its heading is disabled, and the two items without a record close the list.
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "Beta", "alpha", "Gamma", "aaa", "zzz", "-", "-"}));
}

TEST_F(ItemOrdering, AShuffledListOfTenThousandSortsInBounds) {
    const std::vector<OverlapInfo> small = SmallList();
    std::vector<OverlapInfo> items;
    // Each of the 8 items is repeated 1250 times, and 2 of them have no record, which makes the
    // 2500 expected below. The many equal items put the comparison's handling of equivalence to
    // work.
    for (int i = 0; i < 10000; ++i) items.push_back(small[std::size_t(i) % small.size()]);
    // The fixed seed gives the same random numbers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::shuffle(items.begin(), items.end(), random);
    DiagnosticReportLists::SortElements(items);
    ASSERT_EQ(items.size(), 10000u);
    const auto firstWithout = std::find_if(items.begin(), items.end(), [](const OverlapInfo& i) { return !i.phrase; });
    EXPECT_EQ(firstWithout - items.begin(), 10000 - 2500) << "items without a record close the list";
    // The first item without a record is at 7500; this adds that no record follows it, so both
    // parts are whole.
    EXPECT_TRUE(std::all_of(firstWithout, items.end(), [](const OverlapInfo& i) { return !i.phrase; }));
}

// Both directions are stored because one does not give the other: false both ways means
// equivalent.
struct KeyCase {
    const char* name;
    std::int32_t a, b;
    bool aLess, bLess;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class HeadingKeyOrder : public ReportLists, public ::testing::WithParamInterface<KeyCase> {
protected:
    // The second placement replaces the base's tables, leaving five headings: the usual three, 40
    // with order 10 and 41 with order 1. 41 is switched off only once it is in the table.
    void SetUp() override {
        ReportLists::SetUp();
        // 40 and 41 share Heart's order; 41 is disabled and first by order.
        PlaceHeadings({{40, 10}, {41, 1}});
        SetReportHeadingShown(41, false);
    }
};

TEST_P(HeadingKeyOrder, FollowsEnabledOrderNameAndMissingLast) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(DiagHeaderKeyLess(c.a, c.b), c.aLess);
    EXPECT_EQ(DiagHeaderKeyLess(c.b, c.a), c.bLess);
}

// Ribs, with order 30, goes before 41, with order 1, because 41 is disabled. 41 in turn goes
// before 999, which is in no table, so even a disabled heading precedes a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingKeyOrder,
    ::testing::Values(KeyCase{"EnabledBeforeDisabledWhateverTheOrder", RibHeading, 41, true, false},
                      KeyCase{"ByOrder", HeartHeading, KidneyHeading, true, false},
                      KeyCase{"EqualOrdersByName", 40, HeartHeading, true, false},  // "Extra 40" < "Heart"
                      KeyCase{"MissingHeadingLast", 41, 999, true, false},
                      KeyCase{"TwoMissingAreEquivalent", 999, ReportSection::MissingHeading, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The item under 999 comes first in the input but its section comes last, shared with the item
// that has no record. Five items thus make three sections of 1, 2 and 2.
TEST_F(ReportLists, GroupingPutsTwoMissingHeadingsInOneSectionLast) {
    const std::vector<ReportSection> sections = DiagnosticReportLists::GroupByHeading(
        {Item(kidney, 3, 999, "nowhere"), Item(other, 3, KidneyHeading, "b"), ItemWithoutRecord(other),
         Item(kidney, 3, HeartHeading, "a"), Item(other, 3, KidneyHeading, "c")});
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].headingId, HeartHeading);
    EXPECT_EQ(sections[1].headingId, KidneyHeading);
    ASSERT_EQ(sections[1].items.size(), 2u);
    EXPECT_EQ(sections[1].items[0].phrase->phrase, "b") << "list order inside a section";
    EXPECT_EQ(sections[2].items.size(), 2u) << "the missing heading and the items without a record";
}

}  // namespace
