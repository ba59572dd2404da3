// The type-ahead list over a fixture index of a thousand names: prefix rows
// sorted case-insensitively, partial rows while below the visible rows, the
// walk's stop, the uid shortcut, aliases, the panel's size and the merging
// of neighbours; and the lower-cased table gives the lists of the literal
// walk that lower-cases every name per keystroke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/search/SearchMatching.h"
#include "info/search/SearchIndexFixture.h"

namespace {

using namespace searchtest;

// The rows as the box shows them: the list with its neighbours merged.
std::vector<std::int32_t> Rows(const String& typed, int rows) {
    std::vector<Element*> list = MatchTypeAhead(FixtureTable(), typed.ToLower(), rows);
    MergeNeighbours(list);
    return Uids(list);
}

struct TypeAheadCase {
    const char* label;
    const char* typed;
    int rows;
    std::vector<std::int32_t> expected;
};

void PrintTo(const TypeAheadCase& c, std::ostream* out) { *out << c.label; }

class TypeAheadList : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAheadList, ListsTheRowsOfTheText) {
    ASSERT_EQ(FixtureIndex().size(), 1000u);
    const TypeAheadCase& c = GetParam();
    EXPECT_EQ(Rows(c.typed, c.rows), c.expected);
}

// "heart": the prefix names sorted by lower-cased element name, the apex's
// two names merged into one row; below the rows the partial ones follow,
// sorted, and the notch keeps its prefix and its partial row.
const std::vector<std::int32_t> AllHeartRows = {CardiacNotch, Heart, HeartApex, HeartValve, HeartWall, Myocardium,
                                                CardiacNotch, LeftHeartBorder, Pericardium};

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAheadList,
    ::testing::Values(
        TypeAheadCase{"LowerCasePrefixThenPartials", "heart", 30, AllHeartRows},
        TypeAheadCase{"UpperCaseGivesTheSameList", "HEART", 30, AllHeartRows},
        TypeAheadCase{"PartialsWhileOneRowShort", "heart", 8, AllHeartRows},
        // Seven prefix rows reach the three rows: no partial rows; the walk
        // stops after the seventh (more than twice three).
        TypeAheadCase{"NoPartialsAtTheRows", "hEaRt", 3,
                      {CardiacNotch, Heart, HeartApex, HeartValve, HeartWall, Myocardium}},
        // Two rows: the walk stops at the fifth prefix entry in index order
        // ("HEART WALL", "Heart", "Heart apex", "Heart muscle", "heart apex
        // tip"), before the notch and the valve.
        TypeAheadCase{"WalkStopsPastTwiceTheRows", "heart", 2, {Heart, HeartApex, HeartWall, Myocardium}},
        TypeAheadCase{"UidListsAnUnsearchableStructure", "5300007", 10, {HeartShadow}},
        TypeAheadCase{"UnknownUidListsNothing", "5399999", 10, {}},
        TypeAheadCase{"UnsearchableNeverThroughTheIndex", "heart shadow", 10, {}},
        TypeAheadCase{"AliasFindsTheStructure", "sac of", 10, {Pericardium}},
        TypeAheadCase{"NothingMatches", "zzq", 10, {}}),
    [](const ::testing::TestParamInfo<TypeAheadCase>& info) { return std::string(info.param.label); });

TEST(TypeAheadPanel, RowsFollowTheRowCountAndTheMoreLineCarriesTheCount) {
    const auto width = [](const String& s) { return int(s.size()) * 10; };
    const int line = 16;
    // Seven rows before the merge, three visible: three lines, the margins
    // and the "more" line.
    const std::vector<Element*> three = MatchTypeAhead(FixtureTable(), "heart", 3);
    ASSERT_EQ(three.size(), 7u);
    EXPECT_EQ(MeasureList(three, "heart", 3, line, width).height, 3 * line + 8 + line);
    // All rows visible: no "more" line.
    const std::vector<Element*> all = MatchTypeAhead(FixtureTable(), "heart", 30);
    EXPECT_EQ(MeasureList(all, "heart", 30, line, width).height, int(all.size()) * line + 8);
    EXPECT_EQ(MoreResultsText(3), "More Results, Refine Search or hit ENTER... (3 more)");
    EXPECT_EQ(MoreResultsText(12345), "More Results, Refine Search or hit ENTER... (12345 more)");
}

TEST(TypeAheadPanel, AkaShowsTheFirstMatchingAliasAndWidensTheList) {
    // "Cardiac muscle" does not contain the text; "Heart muscle" does.
    EXPECT_EQ(MatchingAlias(*FixtureElement(Myocardium), "heart"), "Heart muscle");
    EXPECT_EQ(MatchingAlias(*FixtureElement(Myocardium), "cardiac"), "Cardiac muscle");
    EXPECT_EQ(MatchingAlias(*FixtureElement(Pericardium), "heart"), "Sac of the heart");
    // A name that contains the text shows no alias.
    EXPECT_EQ(MatchingAlias(*FixtureElement(Heart), "heart"), "");
    EXPECT_EQ(MatchingAlias(*FixtureElement(CardiacNotch), "notch"), "");
    EXPECT_EQ(MatchingAlias(*FixtureElement(CardiacNotch), "heart"), "heart notch");

    const auto width = [](const String& s) { return int(s.size()) * 10; };
    const std::vector<Element*> myocardium = {FixtureElement(Myocardium)};
    // "Myocardium" + 50, then " aka " and "Heart muscle"; + 8 for the panel.
    EXPECT_EQ(MeasureList(myocardium, "heart", 10, 16, width).width, 100 + 50 + 50 + 120 + 8);
    EXPECT_EQ(MeasureList(myocardium, "myo", 10, 16, width).width, 100 + 50 + 8);
}

TEST(TypeAheadMerge, OnlyNeighboursMerge) {
    Element* a = FixtureElement(Heart);
    Element* b = FixtureElement(HeartValve);
    std::vector<Element*> list = {a, a, a, b, a, b, b};
    MergeNeighbours(list);
    EXPECT_EQ(Uids(list), (std::vector<std::int32_t>{Heart, HeartValve, Heart, HeartValve}));
}

// The table lower-cased once gives the literal walk's lists, whatever the
// text and the rows, over names of every case.
TEST(TypeAheadTable, GivesTheListsOfTheLiteralWalk) {
    const ElementManager::SearchIndex generated =
        searchtest::MakeIndex(searchtest::GeneratedElements(5400000, 1000));
    const SearchNameTable generatedTable(generated);
    for (const auto* index : {&FixtureIndex(), &generated}) {
        const SearchNameTable& table = index == &generated ? generatedTable : FixtureTable();
        for (const char* text : {"a", "he", "hea", "heart", "HEART", "artery", "bone 1", "zzq", "5300007", "5400010",
                                 "", " "}) {
            for (int rows : {0, 1, 2, 5, 20, 200}) {
                const String lower = String(text).ToLower();
                EXPECT_EQ(Uids(MatchTypeAhead(table, lower, rows)), Uids(MatchTypeAheadLiteral(*index, lower, rows)))
                    << text << " rows " << rows;
            }
        }
    }
}

TEST(TypeAheadUid, TakesSevenCharactersBeginningWithFive) {
    struct Case {
        const char* text;
        bool uid;
        std::int32_t value;
    };
    for (const Case& c : {Case{"5300007", true, 5300007}, Case{"5300abc", true, 5300}, Case{"530000", false, 0},
                          Case{"53000071", false, 0}, Case{"4300007", false, 0}, Case{" 530000", false, 0}}) {
        EXPECT_EQ(IsUidText(c.text), c.uid) << c.text;
        if (c.uid) {
            EXPECT_EQ(UidOfText(c.text), c.value) << c.text;
        }
    }
}

}  // namespace
