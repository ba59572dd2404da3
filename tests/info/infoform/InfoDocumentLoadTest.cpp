// Loading ".info" documents with Append and Replace: what each leaves shown
// of the tree's structures and of the others, and the files that change
// nothing (missing, empty, not XML, without "Document").
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "info/support/InfoFormFixture.h"

namespace {

enum class Mode { Append, Replace };
// Before is the starting set, leafA and outside. SavedAdded is that set plus leafB and other.
// SavedOfTheTree drops leafA but keeps outside, which the tree does not hold. NoneOfTheTree leaves
// outside alone.
enum class Shown { Before, SavedAdded, SavedOfTheTree, NoneOfTheTree };

// The name also becomes the test's name suffix, so it must be unique and made of characters
// googletest accepts in test names.
struct LoadCase {
    const char* name;
    const char* text;  // nullptr: no file at all
    Mode mode;
    bool result;
    Shown shown;
};

// Googletest finds this by argument-dependent lookup, so a failure shows the case's name instead
// of the struct's raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// Before each load: Leaf A (in the tree) on the left and Outside (not in
// it) on both sides; the document shows Leaf B on the left and Other on
// both sides.
class InfoLoad : public infoformtest::InfoFormFixture, public ::testing::WithParamInterface<LoadCase> {
protected:
    // Built at run time because the uids belong to the fixture's elements. leafB is saved for the
    // left side and other for both, so a load that ignored the sides would be noticed. Item 901 is
    // group's node; branch is not listed.
    std::string Document() const {
        return "<Document CreationDateTime=\"20261213 120000\" CreationUserName=\"u\" CreationHostName=\"h\">\n"
               "  <Synk>\n    <VisibilityList>\n"
               "      <Object UID=\"" +
               std::to_string(leafB->element->GetUid()) +
               "\" ShowLeft=\"true\" ShowRight=\"false\"/>\n"
               "      <Object UID=\"" +
               std::to_string(other->element->GetUid()) +
               "\" ShowLeft=\"true\" ShowRight=\"true\"/>\n"
               "    </VisibilityList>\n  </Synk>\n"
               "  <HierarchyItems>\n    <Item HUID=\"901\"/>\n  </HierarchyItems>\n</Document>\n";
    }
    bool Load(const LoadCase& c) {
        const std::string path = Path("view.info");
        if (c.text) {
            std::string text = c.text;
            // "DOCUMENT" is a marker, since the static case table cannot know the uids. Other
            // texts are written as they stand, and a null text leaves the path without a file.
            if (text == "DOCUMENT") text = Document();
            // The temporary stream is destroyed at the end of this statement, so the text is
            // flushed and closed before the form opens the file.
            std::ofstream(path, std::ios::binary) << text;
        }
        return c.mode == Mode::Append ? form->AppendInfo(path) : form->ReplaceInfo(path);
    }
};

}  // namespace

TEST_P(InfoLoad, LeavesTheStructuresShownAsTheModeSays) {
    const LoadCase& c = GetParam();
    // leafA is shown on the left side alone, which lets the Before case check that the sides, and
    // not just the set of uids, were left as they were.
    Element::SetVisible(leafA->element, {.left = true, .emit = true});
    Element::SetVisible(outside, {.left = true, .right = true, .emit = true});
    EXPECT_EQ(Load(c), c.result);
    switch (c.shown) {
        case Shown::Before:
            EXPECT_EQ(ShownOfAll(), Uids({leafA->element, outside}));
            EXPECT_TRUE(leafA->element->shownLeft && !leafA->element->shownRight);
            break;
        case Shown::SavedAdded:
            EXPECT_EQ(ShownOfAll(), Uids({leafA->element, outside, leafB->element, other->element}));
            break;
        case Shown::SavedOfTheTree:
            EXPECT_EQ(ShownOfAll(), Uids({outside, leafB->element, other->element}));
            break;
        case Shown::NoneOfTheTree:
            EXPECT_EQ(ShownOfAll(), Uids({outside}));
            break;
    }
    if (c.shown == Shown::SavedAdded || c.shown == Shown::SavedOfTheTree) {
        EXPECT_TRUE(leafB->element->shownLeft && !leafB->element->shownRight) << "the sides as saved";
        EXPECT_TRUE(other->element->shownLeft && other->element->shownRight);
    }
}

// Each unusable text runs under both modes: a Replace that fails must return false with leafA
// still shown, so nothing may be hidden before the document is accepted. "<Document/>" is accepted
// by both modes, yet Append leaves leafA shown while Replace hides it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoLoad,
    ::testing::Values(
        LoadCase{"AppendAddsTheSaved", "DOCUMENT", Mode::Append, true, Shown::SavedAdded},
        LoadCase{"ReplaceShowsExactlyTheSavedOfTheTree", "DOCUMENT", Mode::Replace, true, Shown::SavedOfTheTree},
        LoadCase{"AppendOfAMissingFileFails", nullptr, Mode::Append, false, Shown::Before},
        LoadCase{"ReplaceOfAMissingFileFails", nullptr, Mode::Replace, false, Shown::Before},
        LoadCase{"AppendOfAnEmptyFileFails", "", Mode::Append, false, Shown::Before},
        LoadCase{"ReplaceOfAnEmptyFileFails", "", Mode::Replace, false, Shown::Before},
        LoadCase{"AppendOfTextThatIsNotXmlFails", "not a <Document", Mode::Append, false, Shown::Before},
        LoadCase{"ReplaceOfTextThatIsNotXmlFails", "not a <Document", Mode::Replace, false, Shown::Before},
        LoadCase{"AppendWithoutDocumentFails", "<Other><Synk/></Other>", Mode::Append, false, Shown::Before},
        LoadCase{"ReplaceWithoutDocumentFails", "<Other><Synk/></Other>", Mode::Replace, false, Shown::Before},
        LoadCase{"AppendOfADocumentWithoutSynkChangesNothing", "<Document/>", Mode::Append, true, Shown::Before},
        LoadCase{"ReplaceOfADocumentWithoutSynkShowsNoneOfTheTree", "<Document/>", Mode::Replace, true,
                 Shown::NoneOfTheTree}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_P(InfoLoad, ExpandsExactlyTheListedNodesOnlyWhenTheFileIsADocument) {
    const LoadCase& c = GetParam();
    // The starting flags are the reverse of the saved ones, so a load that applies the list has to
    // change both nodes.
    SetNodeExpanded(branch, true);
    SetNodeExpanded(group, false);
    Load(c);
    RenderTaskQueue::RunAll();
    const bool listed = c.text && std::string(c.text) == "DOCUMENT";
    const bool reset = c.result && c.mode == Mode::Replace;
    // Replace collapses the tree before it reads the document's items.
    EXPECT_EQ(IsNodeExpanded(group), listed);
    // Appending the full document gives listed true, so branch, which it does not list, ends
    // collapsed even without Replace. Appending "<Document/>" has neither flag set and branch
    // stays open, while replacing with it sets reset and closes branch. A failed Replace has a
    // false result and so counts as no reset.
    EXPECT_EQ(IsNodeExpanded(branch), !listed && !reset);
}
