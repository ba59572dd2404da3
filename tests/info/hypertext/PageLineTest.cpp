// The page markup read line by line: the row kind each line gives, the
// structure uid, label, web address and picture cut out by character
// classes, and the cutting of a page into lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/hypertext/PageLine.h"

namespace {

using Kind = PageRowKind;

// Turns a kind into words, so that a failed comparison prints "rule" and "text" instead of bare
// numbers. The last return is reached only by a value outside the listed kinds.
const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::StructureLink: return "structure link";
    case Kind::WebLink: return "web link";
    case Kind::PictureByName: return "picture by name";
    case Kind::PictureByPath: return "picture by path";
    case Kind::Rule: return "rule";
    case Kind::Text: return "text";
    }
    return "?";
}

struct LineCase {
    const char* line;
    Kind kind;
    std::int32_t uid;
    // True when the link has no comma, so the label has to come from the structure's name. A comma
    // is enough to make it false, even with nothing after it, as in "<{123,}>".
    bool labelFromName;
    // For a web link this starts with a tab, which is there even when the label is empty. For a
    // structure link it is the label just as cut.
    const char* text;
    const char* address;
    const char* picture;
};

}  // namespace

// The character after the comma is dropped whatever it is, so ", Heart" gives "Heart" but ",Heart"
// gives "eart". A label ends at the first closing character, so "A > B" is cut to "A ". A uid that
// is no number or does not fit 32 bits reads as 0. Where a line holds several marks, the structure
// link wins over the web link and the rule.
TEST(PageLine, EachLineGivesItsRowKindAndTheInnerTextsCutByCharacterClasses) {
    const std::vector<LineCase> cases{
        {"<{123, Heart}>", Kind::StructureLink, 123, false, "Heart", "", ""},
        {"<{123,Heart}>", Kind::StructureLink, 123, false, "eart", "", ""},
        {"<{123}>", Kind::StructureLink, 123, true, "", "", ""},
        {"<{123, \tHeart}>", Kind::StructureLink, 123, false, "\tHeart", "", ""},
        {"See <{123, Heart}> here", Kind::StructureLink, 123, false, "Heart", "", ""},
        {"<{123, A > B}>", Kind::StructureLink, 123, false, "A ", "", ""},
        {"<{-42, Minus}>", Kind::StructureLink, -42, false, "Minus", "", ""},
        {"\t<{7}><BR>", Kind::StructureLink, 7, true, "", "", ""},
        {"<{123,}>", Kind::StructureLink, 123, false, "", "", ""},
        {"<{", Kind::StructureLink, 0, true, "", "", ""},
        {"<{abc}>", Kind::StructureLink, 0, true, "", "", ""},
        {"<{99999999999}>", Kind::StructureLink, 0, true, "", "", ""},
        {"<{2147483647}>", Kind::StructureLink, 2147483647, true, "", "", ""},
        {"<{-2147483648}>", Kind::StructureLink, -2147483647 - 1, true, "", "", ""},
        {"<{12, x}> <[{http://a, b}]> <HR>", Kind::StructureLink, 12, false, "x", "", ""},
        {"<[{address, Example}]>", Kind::WebLink, 0, false, "\tExample", "address", ""},
        {"<[{https://example.org}]>", Kind::WebLink, 0, false, "\thttps://example.org", "https://example.org", ""},
        {"<[{", Kind::WebLink, 0, false, "\t", "", ""},
        {"<[{a,}]>", Kind::WebLink, 0, false, "\t", "a", ""},
        {"<([pictures\\lung.png])>", Kind::PictureByName, 0, false, "", "", "pictures\\lung.png"},
        {"<({/tmp/lung.png})>", Kind::PictureByPath, 0, false, "", "", "/tmp/lung.png"},
        {"<({", Kind::PictureByPath, 0, false, "", "", ""},
        {"text <HR> text", Kind::Rule, 0, false, "", "", ""},
        {"<HR>", Kind::Rule, 0, false, "", "", ""},
        {"Please wait. ", Kind::Text, 0, false, "Please wait. ", "", ""},
        {"line\r", Kind::Text, 0, false, "line\r", "", ""},
        {"", Kind::Text, 0, false, "", "", ""},
        {"a } b > c { d", Kind::Text, 0, false, "a } b > c { d", "", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const PageLine row = ReadPageLine(c.line);
        EXPECT_STREQ(KindName(row.kind), KindName(c.kind));
        EXPECT_EQ(row.uid, c.uid);
        EXPECT_EQ(row.labelFromName, c.labelFromName);
        EXPECT_EQ(std::string(row.text), c.text);
        EXPECT_EQ(std::string(row.address), c.address);
        EXPECT_EQ(std::string(row.picture), c.picture);
    }
}

// A search from the start of the line finds the ">" at position 0, ahead of the "<{". Such an end
// cannot bound the inner text, so "55, Lung" is read to the end of the line and then split at its
// comma as usual.
TEST(PageLine, AClosingCharacterBeforeTheStartLeavesTheInnerTextToTheEndOfTheLine) {
    // The first ">" lies before the link: the inner text runs on.
    const PageLine row = ReadPageLine("> <{55, Lung");
    EXPECT_EQ(row.uid, 55);
    EXPECT_EQ(std::string(row.text), "Lung");
}

// A line feed ends a line and does not open another, so "one\n" is one line, "\n" is one empty
// line and an empty page has none. A carriage return is no separator and stays at the end of its
// line.
TEST(PageLine, APageIsCutIntoLinesAtLineFeedsOnly) {
    struct Case {
        const char* page;
        std::vector<std::string> lines;
    };
    for (const Case& c : std::vector<Case>{{"", {}},
                                           {"one", {"one"}},
                                           {"one\n", {"one"}},
                                           {"one\ntwo", {"one", "two"}},
                                           {"one\n\ntwo\n", {"one", "", "two"}},
                                           {"\n", {""}},
                                           {"a\r\nb", {"a\r", "b"}}}) {
        SCOPED_TRACE(c.page);
        std::vector<std::string> lines;
        for (const String& line : SplitPageLines(c.page)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

// Both slashes count as separators on every platform. Two dots are refused only as a whole part of
// the name, so "a..b.png" passes while "a\\.." does not. A leading slash or a drive letter is
// refused too, including "c:x.png", which has no slash at all.
TEST(PageLine, OnlyRelativePictureNamesWithoutParentPartsStayInTheirFolder) {
    struct Case {
        const char* name;
        bool confined;
    };
    for (const Case& c : std::vector<Case>{{"lung.png", true},
                                           {"pictures\\lung.png", true},
                                           {"pictures/lung.png", true},
                                           {"a..b.png", true},
                                           {"", false},
                                           {"../x.png", false},
                                           {"..\\x.png", false},
                                           {"a/../../x.png", false},
                                           {"a\\..", false},
                                           {"..", false},
                                           {"/etc/passwd", false},
                                           {"\\x.png", false},
                                           {"C:\\x.png", false},
                                           {"c:x.png", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsConfinedPictureName(c.name), c.confined);
    }
}
