// The full search over the fixture index: the words of the text, the three
// classes of matches, their order and the page of element links.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "info/search/SearchIndexFixture.h"
#include "info/search/SearchMatching.h"

namespace {

using namespace searchtest;

enum class Class { Absolute, Close, Partial, None };

struct ClassCase {
    const char* label;
    const char* text;  // lower-cased, as the search gets it
    std::vector<std::pair<std::int32_t, Class>> expected;
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.label; }

class FullSearchClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(FullSearchClasses, FilesEachStructureInItsClass) {
    const ClassCase& c = GetParam();
    const FullSearchMatches m = ClassifyFullSearch(FixtureTable(), c.text);
    for (const auto& [uid, expected] : c.expected) {
        const Class found = Has(m.absolute, uid) ? Class::Absolute
                            : Has(m.close, uid)  ? Class::Close
                            : Has(m.partial, uid) ? Class::Partial
                                                  : Class::None;
        EXPECT_EQ(int(found), int(expected)) << Element::NameOf(uid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullSearchClasses,
    ::testing::Values(
        // Both words with one at the start; both elsewhere; one of them.
        ClassCase{"TwoWords", "left lung",
                  {{LeftLung, Class::Absolute},
                   {LungLeftLobe, Class::Absolute},
                   {UpperLobe, Class::Close},
                   {RightLung, Class::Partial},
                   {LeftKidney, Class::Partial},
                   {LeftHeartBorder, Class::Partial},
                   {Heart, Class::None}}},
        // A leading blank makes an empty first word, found at the start of
        // every name: every name with "lung" is absolute, every other one
        // partial.
        ClassCase{"LeadingBlankMakesAnEmptyWord", " lung",
                  {{RightLung, Class::Absolute}, {UpperLobe, Class::Absolute}, {Heart, Class::Partial}}},
        // A double blank does the same between the words.
        ClassCase{"DoubleBlankMakesAnEmptyWord", "lobe  left",
                  {{UpperLobe, Class::Absolute}, {LungLeftLobe, Class::Absolute}, {LeftLung, Class::Partial}}},
        // A trailing blank adds none: "lung" alone, not at the start.
        ClassCase{"TrailingBlankAddsNoWord", "lung ",
                  {{RightLung, Class::Close}, {LungLeftLobe, Class::Absolute}, {Heart, Class::None}}},
        ClassCase{"UnsearchableIsNeverFiled", "heart shadow",
                  {{HeartShadow, Class::None}, {Heart, Class::Partial}}},
        ClassCase{"AnAliasFilesItsStructure", "sac of the",
                  {{Pericardium, Class::Absolute}}}),
    [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.label); });

TEST(FullSearchWords, SplitAtEveryBlank) {
    EXPECT_EQ(String(" left  lung ").Split(' '), (std::vector<String>{"", "left", "", "lung"}));
}

TEST(FullSearchPage, IsTheHeadingThenEachClassSortedByNameVolumeAndAddress) {
    FullSearchMatches m = ClassifyFullSearch(FixtureTable(), "left lung");
    SortMatches(m);
    // The two lobes share their trimmed name and volume: the address decides.
    Element* lobe = FixtureElement(LungLeftLobe);
    Element* twin = FixtureElement(LungLeftLobeTwin);
    const auto [first, second] = std::less<Element*>()(lobe, twin) ? std::pair(lobe, twin) : std::pair(twin, lobe);
    const auto link = [](const Element* e) {
        return "\t<{" + std::to_string(e->GetUid()) + ", " + std::string(e->GetName()) + "}>\n";
    };
    std::string partial;
    for (const Element* e : m.partial) partial += link(e);
    const std::string expected = "Your search for Left Lung returned the follow results: \n\n"
                                 "\n\n<HR>\n\nAbsolute matches: \n" +
                                 link(FixtureElement(LeftLung)) + link(first) + link(second) +
                                 "\n\n<HR>\n\nClose matches: \n" + link(FixtureElement(UpperLobe)) +
                                 "\n\n<HR>\n\nPartial matches: \n" + partial;
    EXPECT_EQ(std::string(ResultsPage("Left Lung", m)), expected);
    // The partial class is sorted by trimmed name.
    ASSERT_GE(m.partial.size(), 3u);
    for (std::size_t i = 1; i < m.partial.size(); ++i)
        EXPECT_LE(m.partial[i - 1]->GetName(), m.partial[i]->GetName());
    EXPECT_TRUE(Has(m.partial, LeftKidney));
}

TEST(FullSearchPage, NothingFoundIsTheHeadingAlone) {
    const FullSearchMatches m = ClassifyFullSearch(FixtureTable(), "zzq");
    EXPECT_EQ(ResultsPage("zzq", m), "Your search for zzq returned the follow results: \n\n");
}

TEST(FullSearchOrder, SmallerVolumeFirstForEqualNames) {
    // Equal names without meshes have volume 0 on both sides: the address
    // decides, both ways round.
    Element* lobe = FixtureElement(LungLeftLobe);
    Element* twin = FixtureElement(LungLeftLobeTwin);
    EXPECT_NE(CompareMatches(lobe, twin), CompareMatches(twin, lobe));
    EXPECT_FALSE(CompareMatches(lobe, lobe));
    EXPECT_TRUE(CompareMatches(FixtureElement(LeftKidney), FixtureElement(LeftLung)));
}

}  // namespace
