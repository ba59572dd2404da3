// The block label's markup read without OpenGL: breaks, tags, the mended
// lines of hostile pages, and wrapping by the metrics it is given.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vr/panels/BlockMarkup.h"

namespace {

// Every byte is 10 font units wide; a piece ends at the last blank before
// it would pass the width (a word wider than the width stays whole).
std::vector<std::string_view> TenUnitWrap(std::string_view line, std::int32_t width) {
    std::vector<std::string_view> pieces;
    // Integer division gives the bytes that fit: width 100 gives 10. The floor of one keeps a zero
    // or tiny width from cutting nothing.
    const std::size_t fits = std::size_t(std::max(1, width / 10));
    while (line.size() > fits) {
        // rfind also looks at index fits itself, so a blank right after a full-width piece still
        // counts. For "aaaa bbbb cccc" and 10 it finds index 9.
        std::size_t cut = line.rfind(' ', fits);
        // A remainder keeps its leading blank, so the search can return 0; cutting there would
        // remove nothing and the loop would never end.
        if (cut == std::string_view::npos || cut == 0) cut = fits;
        pieces.push_back(line.substr(0, cut));
        // The blank at the cut is not dropped but starts the next piece, which is why a wrapped
        // line continues as " cccc".
        line.remove_prefix(cut);
    }
    if (!line.empty()) pieces.push_back(line);
    return pieces;
}

// The default width allows 1000 bytes a line, so the short lines of the tests are wrapped only
// where a test passes a smaller width.
std::vector<MarkupItem> Read(const String& text, std::int32_t width = 10000) {
    return ReadBlockMarkup(text, width, TenUnitWrap);
}

std::vector<std::string> Texts(const std::vector<MarkupItem>& items) {
    std::vector<std::string> texts;
    for (const MarkupItem& item : items) texts.push_back(item.text);
    return texts;
}

}  // namespace

TEST(BlockMarkup, TheFourBreakSpellingsEachStartALine) {
    EXPECT_EQ(Texts(Read("a<br>b<BR>c<Br>d<bR>e")), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(BlockMarkup, ABlankBeforeTheClosingBracketDoesNotBreak) {
    EXPECT_EQ(Texts(Read("a<br >b")), (std::vector<std::string>{"a<br >b"}));
}

TEST(BlockMarkup, TabRunsShortenInTheirOrderSoFiveTabsBecomeTwo) {
    // Collapsing a whole run would leave one tab here; two must remain, while runs of two and
    // three both come down to one.
    EXPECT_EQ(NormaliseBlockBreaks("x\t\t\t\t\ty"), "x\t\ty");
    EXPECT_EQ(NormaliseBlockBreaks("x\t\ty"), "x\ty");
    EXPECT_EQ(NormaliseBlockBreaks("x\t\t\ty"), "x\ty");
}

TEST(BlockMarkup, AFinalLineFeedAddsNoLineAndAnEmptyPageNone) {
    EXPECT_TRUE(Read("").empty());
    // The last line feed ends "two" and does not open an empty third line.
    EXPECT_EQ(Texts(Read("one\ntwo\n")), (std::vector<std::string>{"one", "two"}));
}

TEST(BlockMarkup, TaggedLinesGiveOneItemEach) {
    struct Case {
        const char* line;
        MarkupKind kind;
        std::int32_t uid;
        // Expected only for structure links without a comma. A comma turns it off even when the
        // label after it is empty, as in "<{12,x}>".
        bool labelFromName;
        // A label taken from a tag carries a leading tab; a web link without a label shows its
        // address in the same way.
        const char* text;
        const char* address;
        const char* picture;
    };
    const Case cases[] = {
        // Words around a tag are not shown.
        {"see <{42}> here", MarkupKind::StructureLink, 42, true, "", "", ""},
        {"<{42, Heart}>", MarkupKind::StructureLink, 42, false, "\tHeart", "", ""},
        {"<{-7}>", MarkupKind::StructureLink, -7, true, "", "", ""},
        // The label starts two characters after the comma.
        {"<{12,x}>", MarkupKind::StructureLink, 12, false, "\t", "", ""},
        {"<{12,xHeart}>", MarkupKind::StructureLink, 12, false, "\tHeart", "", ""},
        // A brace before the tag opens the content: "c <{5" has no number.
        {"{abc <{5}>", MarkupKind::StructureLink, 0, true, "", "", ""},
        {"<[{https://example.org/a, Site}]>", MarkupKind::WebLink, 0, false, "\tSite", "https://example.org/a", ""},
        {"<[{https://example.org/a}]>", MarkupKind::WebLink, 0, false, "\thttps://example.org/a",
         "https://example.org/a", ""},
        {"<([pics\\lung.png])>", MarkupKind::PictureByName, 0, false, "", "", "pics\\lung.png"},
        {"<({/data/lung.png})>", MarkupKind::PictureByPath, 0, false, "", "", "/data/lung.png"},
        {"<HR>", MarkupKind::Rule, 0, false, "", "", ""},
        {"before <HR> after", MarkupKind::Rule, 0, false, "", "", ""},
    };
    for (const Case& c : cases) {
        const std::vector<MarkupItem> items = Read(c.line);
        // Stops the test before items[0] is read from an empty result; the streamed line tells
        // which row failed.
        ASSERT_EQ(items.size(), 1u) << c.line;
        const MarkupItem& item = items[0];
        EXPECT_EQ(item.kind, c.kind) << c.line;
        EXPECT_EQ(item.uid, c.uid) << c.line;
        EXPECT_EQ(item.labelFromName, c.labelFromName) << c.line;
        EXPECT_EQ(item.text, c.text) << c.line;
        EXPECT_EQ(item.address, c.address) << c.line;
        EXPECT_EQ(item.picture, c.picture) << c.line;
    }
}

TEST(BlockMarkup, TagsThatDoNotCloseAfterTheirContentAreShownAsText) {
    // In "x} <{12" a closing brace exists but stands before the tag, so finding one anywhere in
    // the line is not enough.
    for (const char* line : {"<{12", "x} <{12", "<[{http://a.org", "a]<[{b}", "<([a", "<({", ")<({x"}) {
        const std::vector<MarkupItem> items = Read(line);
        ASSERT_EQ(items.size(), 1u) << line;
        EXPECT_EQ(items[0].kind, MarkupKind::Text) << line;
        // The whole line comes back unchanged, opening marks included and without the tab that
        // labels get.
        EXPECT_EQ(items[0].text, line);
    }
    // A closing character right at the content's start gives empty content.
    for (const auto& [line, kind] : {std::pair{"<{}", MarkupKind::StructureLink}, std::pair{"<[{}", MarkupKind::WebLink},
                                     std::pair{"<({>", MarkupKind::PictureByPath}}) {
        // "<{}" has no final ">" and still counts as closed.
        const std::vector<MarkupItem> empty = Read(line);
        ASSERT_EQ(empty.size(), 1u) << line;
        EXPECT_EQ(empty[0].kind, kind) << line;
        EXPECT_EQ(empty[0].address, "") << line;
        EXPECT_EQ(empty[0].picture, "") << line;
    }
}

TEST(BlockMarkup, TheFirstMatchingTagWinsInItsOrder) {
    // "<{" is tested before "<HR>" and before "<[{".
    EXPECT_EQ(Read("<HR><{5}>")[0].kind, MarkupKind::StructureLink);
    // The line begins with the web link's mark, yet the "<{" further in decides the kind: the
    // order of testing counts, not the position.
    EXPECT_EQ(Read("<[{<{5}")[0].kind, MarkupKind::StructureLink);
}

TEST(BlockMarkup, TextIsWrappedToTheWidthAndTagsAreNot) {
    const std::vector<MarkupItem> items = Read("aaaa bbbb cccc\n<{5, a long label indeed}>", 100);
    // At 10 bytes a piece the first line splits in two, while the label, 20 bytes with its tab,
    // stays whole.
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"aaaa bbbb", " cccc", "\ta long label indeed"}));
}

TEST(BlockMarkup, TheAvailableWidthIsThePanelLessItsMarginInFontUnits) {
    // Worked out: 1.3 * 0.25 = 0.325, and 0.325 / 0.000352778 is about 921.26 font units.
    EXPECT_NEAR(AvailableFontWidth(1.35f, 0.05f, 0.25f), 1.3f * 0.25f / 0.000352778f, 0.01f);
    EXPECT_NEAR(AvailableFontWidth(0.05f, 0.05f, 0.25f), 0.0f, 1e-3f);
}

TEST(BlockMarkup, AHugePageGivesOneItemPerLine) {
    std::string page;
    for (int i = 0; i < 50000; ++i) page += "line " + std::to_string(i % 10) + " <{" + (i % 3 ? "" : "}") + "\n";
    const std::vector<MarkupItem> items = Read(String(page));
    ASSERT_EQ(items.size(), 50000u);
    EXPECT_EQ(items[0].kind, MarkupKind::StructureLink) << "\"<{}\" closes";
    EXPECT_EQ(items[1].kind, MarkupKind::Text) << "\"<{\" alone does not";
}
