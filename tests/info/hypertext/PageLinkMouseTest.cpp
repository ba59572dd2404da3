// The mouse over page links: a structure link highlights its structure with
// the signal when entered, and a click selects through the document when
// the structure is not yet resolved or no listener took the pressed event.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "info/support/HypertextFixture.h"
#include "volume/elements/ElementSignals.h"

namespace {

// The tests call the link's mouse methods directly, so no event is routed through the form and
// each result comes from the link alone.
class PageLinkMouse : public hypertexttest::HypertextFixture {};

}  // namespace

TEST_F(PageLinkMouse, EnteringAResolvedLinkHighlightsItsStructureWithTheSignal) {
    Element* structure = Element::CreateCustom("Entered Lung");
    const auto link = std::make_shared<ElementLink>(structure->GetUid());
    int changes = 0;
    // The connection is scoped because the lambda holds a reference to a local counter. It must be
    // cut when the test ends, or a later signal would write to a dead variable.
    boost::signals2::scoped_connection counting = ElementHighlightChanged().connect([&] { ++changes; });

    link->OnMouseEnter();
    EXPECT_TRUE(Element::GetHighlightList().empty()) << "nothing to highlight before it is resolved";
    // Update is what looks the uid up. Until it has run the link holds no structure, and entering
    // it highlights nothing.
    link->Update();
    EXPECT_EQ(link->GetStructure(), structure);
    link->OnMouseEnter();
    EXPECT_EQ(Element::GetHighlightList(), std::vector<Element*>{structure});
    EXPECT_TRUE(std::string(Element::GetHighlightText()).empty()) << "entering does not set the highlight text";
    EXPECT_GE(changes, 1);
    link->OnMouseLeave();
    EXPECT_TRUE(Element::GetHighlightList().empty());
}

TEST_F(PageLinkMouse, AClickSelectsThroughTheDocumentUnlessAPressedListenerTookIt) {
    Element* structure = Element::CreateCustom("Clicked Heart");
    const std::int32_t uid = structure->GetUid();
    bool take = false;
    int pressed = 0;
    boost::signals2::scoped_connection listener = ElementPressed().connect([&](MouseEventArgs& e, Element* element) {
        // The signal is shared by all structures, so presses of others are left out of the count.
        if (element != structure) return;
        ++pressed;
        if (take) e.consumed = true;
    });
    const auto link = std::make_shared<ElementLink>(uid);

    // Without a structure there is nothing to send the pressed signal for, so the click goes
    // straight to the document by uid. The link consumes the event all the same.
    MouseEventArgs unresolved(1, 1, 0);
    link->OnLeftClick(unresolved);
    EXPECT_TRUE(unresolved.consumed);
    EXPECT_EQ(pressed, 0) << "no structure to signal before it is resolved";
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{uid});

    link->Update();
    MouseEventArgs untaken(1, 1, 0);
    link->OnLeftClick(untaken);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{uid, uid})) << "the pressed signal left it unconsumed";
    EXPECT_EQ(std::string(Element::GetHighlightText()), "Clicked Heart");

    // From here the listener consumes the event. The signal is still sent, so the count rises to
    // 2, but the document is not asked and the selections stay at two.
    take = true;
    MouseEventArgs taken(1, 1, 0);
    link->OnLeftClick(taken);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(Selected().size(), 2u) << "a listener took it";

    // An event consumed before it arrives is ignored outright: the pressed signal is not sent
    // either.
    MouseEventArgs alreadyConsumed(1, 1, 0);
    alreadyConsumed.consumed = true;
    link->OnLeftClick(alreadyConsumed);
    EXPECT_EQ(pressed, 2);
}

TEST_F(PageLinkMouse, AWebLinkIsHitOnlyOverItsTextAndAStructureLinkOverItsWholeRow) {
    form->textControl->BuildFromText("<[{http://a.example, Go}]>\n<{5, Five}>", PageTextOrigin::Program);
    const std::vector<Control::ControlPtr> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    const auto web = std::dynamic_pointer_cast<URLLink>(rows[0]);
    const auto link = std::dynamic_pointer_cast<ElementLink>(rows[2]);
    ASSERT_TRUE(web && link);
    // The web link's label begins with a tab, so the tab has to be measured along with the word.
    const int textWidth = TextWidth("\tGo");
    // Makes sure the point 5 pixels past the text still lies inside the row. Otherwise the miss
    // below could come from the row's edge and would prove nothing about the text.
    ASSERT_LT(textWidth + 10, web->GetWidth()) << "the row is wider than its text";
    const double y = web->GetTop() + 2;
    EXPECT_TRUE(web->HitTest(MouseEventArgs(web->GetLeft() + textWidth, y, 0)));
    EXPECT_FALSE(web->HitTest(MouseEventArgs(web->GetLeft() + textWidth + 5, y, 0)));
    EXPECT_TRUE(link->HitTest(MouseEventArgs(link->GetLeft() + link->GetWidth(), link->GetTop() + 2, 0)));
    // A disabled link is missed even at a point well inside its row.
    link->Disable();
    EXPECT_FALSE(link->HitTest(MouseEventArgs(link->GetLeft() + 1, link->GetTop() + 2, 0)));
}
