// The walk over "SliceThicknesses.xml" that both body-area readers share:
// which elements match an area, in which order, where the walk starts and
// what a missing or broken file gives.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/SliceThicknesses.h"

namespace {

// A path relative to the working directory that each test sets up with WorkingDirectoryScope. The
// last test in this file expects the same place from SliceThicknessesPath, spelled with
// backslashes behind WorkingDirectory.
const std::string SettingsFile = "Viewer/Scans/SliceThicknesses.xml";

// The "Id" attributes of the elements visited for the area, in visiting
// order; the walk stops after `stopAfter` elements.
std::vector<std::string> VisitedIds(int area, std::size_t stopAfter = 100) {
    std::vector<std::string> ids;
    ForEachBodyAreaSetting(area, [&](const tinyxml2::XMLElement& element) {
        const char* id = element.Attribute("Id");
        // An element without an "Id" is recorded as "?", so an unexpected visit still shows in the
        // comparison; building a std::string from a null pointer would be undefined.
        ids.push_back(id ? id : "?");
        // The element is counted before the check, so stopAfter = 1 returns false on the first
        // element and ends the walk with one id. Even 0 would record one.
        return ids.size() < stopAfter;
    });
    return ids;
}

struct WalkCase {
    const char* name;
    const char* document;
    int area;
    std::vector<std::string> expected;
};

// GoogleTest finds this by the argument's type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

// The result becomes part of the test name, so case names must be unique and made of letters and
// digits.
std::string CaseName(const testing::TestParamInfo<WalkCase>& info) { return info.param.name; }

class SliceThicknessesWalk : public testing::TestWithParam<WalkCase> {};

}  // namespace

TEST_P(SliceThicknessesWalk, VisitsTheMatchingElementsInDocumentOrder) {
    testsupport::WorkingDirectoryScope work;
    work.WriteText(SettingsFile, GetParam().document);
    EXPECT_EQ(VisitedIds(GetParam().area), GetParam().expected);
}

// For area 3 the attribute must read exactly "3": "03", " 3" and "3.0" name the same number but do
// not match. The walk starts at the first BodyArea child and then takes siblings of any element
// name, so a Region before it is skipped and one after it is visited. An unclosed element fails
// the parse, and then even the matching element ahead of the error is not visited.
INSTANTIATE_TEST_SUITE_P(
    Documents, SliceThicknessesWalk,
    testing::Values(
        WalkCase{"EveryMatchInOrder",
                 "<SliceThicknesses><BodyArea Area=\"3\" Id=\"a\"/><BodyArea Area=\"4\" Id=\"b\"/>"
                 "<BodyArea Area=\"3\" Id=\"c\"><Texture/></BodyArea></SliceThicknesses>",
                 3, {"a", "c"}},
        WalkCase{"AreaComparedAsText",
                 "<SliceThicknesses><BodyArea Area=\"03\" Id=\"a\"/><BodyArea Area=\" 3\" Id=\"b\"/>"
                 "<BodyArea Area=\"3.0\" Id=\"c\"/><BodyArea Id=\"d\"/><BodyArea Area=\"3\" Id=\"e\"/>"
                 "</SliceThicknesses>",
                 3, {"e"}},
        WalkCase{"AreaWithoutAttributeMatchesNoArea",
                 "<SliceThicknesses><BodyArea Id=\"a\"/><BodyArea Area=\"\" Id=\"b\"/></SliceThicknesses>", 0, {}},
        WalkCase{"SiblingsOfAnyNameAfterTheFirstBodyArea",
                 "<SliceThicknesses><Region Area=\"3\" Id=\"before\"/><BodyArea Area=\"3\" Id=\"first\"/>"
                 "<Region Area=\"3\" Id=\"after\"/><!-- note --><Other Area=\"3\" Id=\"last\"/></SliceThicknesses>",
                 3, {"first", "after", "last"}},
        WalkCase{"NoBodyAreaVisitsNothing",
                 "<SliceThicknesses><Region Area=\"3\" Id=\"a\"/></SliceThicknesses>", 3, {}},
        WalkCase{"NegativeAreaNumber",
                 "<SliceThicknesses><BodyArea Area=\"-1\" Id=\"a\"/><BodyArea Area=\"1\" Id=\"b\"/></SliceThicknesses>",
                 -1, {"a"}},
        WalkCase{"OtherRootVisitsNothing", "<Thicknesses><BodyArea Area=\"3\" Id=\"a\"/></Thicknesses>", 3, {}},
        WalkCase{"MalformedDocumentVisitsNothing", "<SliceThicknesses><BodyArea Area=\"3\" Id=\"a\">", 3, {}},
        WalkCase{"EmptyFileVisitsNothing", "", 3, {}}),
    CaseName);

TEST(SliceThicknessesWalkStops, WhenTheVisitorSaysSo) {
    testsupport::WorkingDirectoryScope work;
    work.WriteText(SettingsFile,
                   "<SliceThicknesses><BodyArea Area=\"5\" Id=\"a\"/><BodyArea Area=\"5\" Id=\"b\"/>"
                   "<BodyArea Area=\"5\" Id=\"c\"/></SliceThicknesses>");
    EXPECT_EQ(VisitedIds(5, 1), std::vector<std::string>{"a"});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(VisitedIds(5, 2), (std::vector<std::string>{"a", "b"}));
}

TEST(SliceThicknessesWalkStops, WithoutAFileNothingIsVisited) {
    testsupport::WorkingDirectoryScope work;
    // The scope is left without a settings file, and the walk then returns without calling the
    // visitor or throwing.
    EXPECT_TRUE(VisitedIds(3).empty());
}

TEST(SliceThicknessesFile, LiesInTheScansFolderOfTheWorkingDirectory) {
    testsupport::WorkingDirectoryScope work;
    EXPECT_EQ(ScansFolder(), WorkingDirectory + "\\Viewer\\Scans\\");
    EXPECT_EQ(SliceThicknessesPath(), WorkingDirectory + "\\Viewer\\Scans\\SliceThicknesses.xml");
}
