// The web searches of the structure menus: the address that reaches a
// recording xdg-open placed first on PATH, one argument, with the search
// term percent-encoded, for a structure and for a hierarchy row.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "app/document/GLDocument.h"
#include "app/document/WebSearch.h"
#include "app/document/DocumentSceneFixture.h"
#include "gui/controls/TreeState.h"
#include "support/RecordingXdgOpen.h"
#include "volume/elements/Element.h"

namespace {

using testsupport::RecordingXdgOpen;

// A document, which the searches ask for, and two hosts of the test's own.
class WebSearch : public documenttest::DocumentScene {
protected:
    // The hosts are replaced by names under the reserved example domain, so an expected address
    // cannot match a real site by chance.
    void SetUp() override {
        DocumentScene::SetUp();
        SetWebSearchHosts("lit.example", "web.example");
    }
    void TearDown() override {
        // The hosts are process-wide, so the public ones are put back for the tests that follow.
        SetWebSearchHosts("www.ncbi.nlm.nih.gov", "www.google.com");
        DocumentScene::TearDown();
    }
};

Element* Named(const char* name) { return Element::CreateCustom(name); }

}  // namespace

// Encoding works on the text alone, so this is a plain test without a document.
TEST(SearchTermEncoding, UnreservedBytesStayAndEveryOtherByteIsPercentEncoded) {
    struct Case {
        const char* term;
        const char* encoded;
    };
    // Each byte outside letters, digits and - _ . ~ becomes % and two upper-case hex digits: a
    // space is 0x20, so %20. The percent sign itself becomes %25, or it would read as the start of
    // a code. The byte 0xFC is encoded as it stands, giving %FC, with no conversion to UTF-8. An
    // empty term stays empty.
    for (const Case& c : std::vector<Case>{{"left lung", "left%20lung"},
                                           {"Heart", "Heart"},
                                           {"a&b#c", "a%26b%23c"},
                                           {"A-z_0.9~", "A-z_0.9~"},
                                           {"q=1+2?/%", "q%3D1%2B2%3F%2F%25"},
                                           {"M\xfcller\n", "M%FCller%0A"},
                                           {"", ""}}) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(std::string(EncodeSearchTerm(c.term)), c.encoded);
    }
}

TEST_F(WebSearch, TheAddressesJoinTheConfiguredHostsTheFixedPathsAndTheEncodedTerm) {
    EXPECT_EQ(std::string(LiteratureSearchAddress("left lung")), "http://lit.example/pubmed/?term=left%20lung");
    // The & and # must be encoded, since a bare & would start another parameter and a bare # would
    // cut off the rest of the query.
    EXPECT_EQ(std::string(WebSearchAddress("a&b#c")), "http://web.example/search?q=a%26b%23c");
}

// The third constructor argument is the row's element uid. Zero makes the row use its own name
// even though a structure is attached; another uid makes it ask the structure.
TEST_F(WebSearch, ARowOfElementUidZeroSearchesItsOwnNameAndAnotherRowItsStructuresTerm) {
    Element* structure = Named("Lung Structure");
    HierarchyNode own(200, 1, 0, 0, "Left Lung");
    own.element = structure;
    HierarchyNode linked(201, 1, structure->GetUid(), 0, "Row Text");
    linked.element = structure;
    // The uid is not zero, but element is left unset here, so the row's name is the fallback.
    HierarchyNode empty(202, 1, 5000999, 0, "Lonely Row");
    EXPECT_EQ(std::string(SearchTermOf(own)), "Left Lung");
    EXPECT_EQ(std::string(SearchTermOf(linked)), "Lung Structure");
    EXPECT_EQ(std::string(SearchTermOf(empty)), "Lonely Row") << "no structure to ask";
}

TEST_F(WebSearch, EachSearchHandsItsAddressToXdgOpenAsOneArgument) {
    // The recorder is made before the first search, because it has to come first on PATH when
    // xdg-open is looked up.
    RecordingXdgOpen xdgOpen;
    Element* lung = Named("left lung");
    Element* dropped = Named("a&b#c");
    HierarchyNode row(300, 1, 0, 0, "Upper Lobe");
    // The attached structure has a name of its own, so a search that wrongly used it would show
    // a%26b%23c instead of Upper%20Lobe.
    row.element = dropped;

    struct Case {
        const char* name;
        std::function<void()> search;
        const char* address;
    };
    // The searches take either a structure or a row, and both kinds are covered. The lambdas
    // capture locals by reference, which is valid because they run inside this test.
    const std::vector<Case> cases{
        {"LiteratureForAStructure", [&] { GLDocument::SearchLiterature(lung); },
         "http://lit.example/pubmed/?term=left%20lung"},
        {"WebForAStructure", [&] { GLDocument::SearchWeb(lung); }, "http://web.example/search?q=left%20lung"},
        {"ReservedCharactersAreEncoded", [&] { GLDocument::SearchLiterature(dropped); },
         "http://lit.example/pubmed/?term=a%26b%23c"},
        {"ARowOfTypeZeroSearchesItsOwnName", [&] { GLDocument::SearchWeb(&row); },
         "http://web.example/search?q=Upper%20Lobe"},
        {"LiteratureForARow", [&] { GLDocument::SearchLiterature(&row); },
         "http://lit.example/pubmed/?term=Upper%20Lobe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingXdgOpen::Call call = xdgOpen.Record(c.search);
        // Comparing with a vector of one element checks the count as well as the text: an address
        // split at a space would give two arguments.
        EXPECT_EQ(call.arguments, std::vector<std::string>{c.address});
    }

    // The structure is the same one that worked above, so the missing document is what stops the
    // search.
    SetLockedDocument(nullptr);
    // That nothing starts can be seen just by waiting, so this call gets a limit of one second. A
    // pid of 0 means that no process reported itself.
    const RecordingXdgOpen::Call none =
        xdgOpen.Record([&] { GLDocument::SearchWeb(lung); }, std::chrono::seconds(1));
    EXPECT_EQ(none.pid, 0) << "no document, no page";
}
