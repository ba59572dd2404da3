// Proximity tracking: a pick marks and shows the point and lists the shown
// structures near it at the next frame, nearest first and cut at 50 mm; an
// empty search and "Reset" take the rows away; the rows' distance bands,
// names, hover, clicks, Shift-clicks, right clicks and drag releases; and
// picks on a second thread while frames run.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/text/VectorText.h"
#include "gl/window/Keyboard.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "tools/proximity/ProximityForm.h"
#include "tools/proximity/ProximityLink.h"
#include "tools/support/ChestToolFixture.h"
#include "volumeforms/shared/StructureHooks.h"

namespace {

using tooltest::ChestToolFixture;
using tooltest::Heart;
using tooltest::HeartCentre;
using tooltest::LeftLung;
using tooltest::RightLung;

// An id no registry holds.
constexpr std::int32_t Unknown = 987654321;

// Puts a shown form under the root and swaps the structure hooks for recorders, so tests can check
// which structure was selected or asked for a menu without opening anything.
class ProximityFormTest : public ChestToolFixture {
protected:
    void SetUp() override {
        ChestToolFixture::SetUp();
        // Key state is global and one test below writes Shift into it, so it is reset both before
        // and after each test.
        Keyboard::Init();
        form = std::make_shared<ProximityForm>("ProximityForm", 100, 100, 600, 600);
        root->AddChild(form);
        // The rows are built only while the form is shown.
        form->Show(true);
        // Both hooks capture this, so they are valid only as long as the fixture; TearDown has to
        // replace them.
        SetStructureHooks({[this](std::int32_t uid) { selected.push_back(uid); },
                           [this](Element* structure) {
                               menus.push_back(structure);
                               return std::shared_ptr<Menu>();
                           }});
    }
    void TearDown() override {
        // The hooks go first, so nothing that runs during the rest of the teardown can reach the
        // recorders. The form is released before the base fixture takes down its own part.
        SetStructureHooks({});
        Keyboard::Init();
        form.reset();
        ChestToolFixture::TearDown();
    }

    // The list's children also include spacers, so four rows make eight children. The cast keeps
    // the rows alone, in list order.
    std::vector<std::shared_ptr<ProximityLink>> Rows() const {
        std::vector<std::shared_ptr<ProximityLink>> rows;
        for (const std::shared_ptr<Control>& child : form->proximityList->CopyChildren())
            if (auto row = std::dynamic_pointer_cast<ProximityLink>(child)) rows.push_back(std::move(row));
        return rows;
    }
    // (uid, distance text) of every row, in order.
    std::vector<std::pair<std::int32_t, std::string>> RowEntries() const {
        // A row without a structure is entered as uid 0, which keeps the row count and order
        // visible in a comparison.
        std::vector<std::pair<std::int32_t, std::string>> entries;
        for (const auto& row : Rows())
            entries.emplace_back(row->element ? row->element->GetUid() : 0, row->labelDistance->GetText());
        return entries;
    }
    // Builds a search result by hand, so the row tests choose exact distances and need no
    // geometry. Entries are inserted in the order given, which matters for equal distances.
    static ProximityForm::NearStructures Found(std::initializer_list<std::pair<double, std::int32_t>> entries) {
        ProximityForm::NearStructures found;
        for (const auto& entry : entries) found.insert(entry);
        return found;
    }
    // Shows the chest's structures the search looks at.
    static void ShowStructures(std::initializer_list<std::int32_t> uids) {
        // Shows both sides of each structure. The uids must be registered, as Find's result is
        // passed on unchecked.
        for (std::int32_t uid : uids)
            Element::SetVisible(Element::Find(uid), {.left = true, .right = true, .emit = false});
    }

    std::shared_ptr<ProximityForm> form;
    std::vector<std::int32_t> selected;
    std::vector<Element*> menus;
};

TEST_F(ProximityFormTest, RowsComeAtTheNextFrameSortedWithEqualDistancesInTheirOrderAndCutAt50) {
    PutChest(true);
    // The input is out of order on purpose. Heart at 3.0 moves to the front, RightLung stays ahead
    // of LeftLung at an equal 12.0, 50.0 is kept and 50.5 is cut.
    form->TakeSearchResult(Found({{12.0, RightLung}, {3.0, Heart}, {12.0, LeftLung}, {50.0, Unknown}, {50.5, 7}}));
    EXPECT_TRUE(Rows().empty()) << "built on the render thread";
    form->Update();
    EXPECT_EQ(RowEntries(), (std::vector<std::pair<std::int32_t, std::string>>{
                                {Heart, "3.00 mm"}, {RightLung, "12.00 mm"}, {LeftLung, "12.00 mm"}, {Unknown, "50.00 mm"}}))
        << "the instructions promise up to 50 mm";
    EXPECT_EQ(Rows().back()->labelElementInfo->GetText(), "ERROR") << "an unknown id is named before it is made";
    EXPECT_EQ(Rows().front()->labelElementInfo->GetText(), Element::NameOf(Heart));
    // Between the rows, the shared spacer.
    EXPECT_EQ(form->proximityList->CopyChildren().size(), 8u);
    // The result is used once.
    form->proximityList->ClearChildren();
    // The list was emptied by hand just before, so any row found now could only come from using
    // the same result a second time.
    form->Update();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ProximityFormTest, TheNearestStructureIsHighlightedAndBecomesTheSceneLabel) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    // Heart is inserted second but lies nearer, 2.0 against 7.0, so the highlight must follow
    // distance and not insertion order.
    form->TakeSearchResult(Found({{7.0, LeftLung}, {2.0, Heart}}));
    form->Update();
    EXPECT_EQ(area->GetSceneLabel(), Element::Find(Heart)->GetName());
    EXPECT_TRUE(Element::Find(Heart)->highlighted);
    EXPECT_EQ(Element::GetHighlightText(), Element::Find(Heart)->GetName());
}

TEST_F(ProximityFormTest, TwoPicksBeforeAFrameBuildTheRowsOfTheLastOnly) {
    PutChest(true);
    // If the two results were merged, LeftLung at 1.0 would come out as the first row; the second
    // result has to replace the first whole.
    form->TakeSearchResult(Found({{1.0, LeftLung}}));
    form->TakeSearchResult(Found({{2.0, Heart}, {4.0, RightLung}}));
    form->Update();
    EXPECT_EQ(RowEntries(), (std::vector<std::pair<std::int32_t, std::string>>{{Heart, "2.00 mm"},
                                                                              {RightLung, "4.00 mm"}}));
}

TEST_F(ProximityFormTest, WithoutABodyAreaThePendingResultWaits) {
    // No chest has been put in yet. The first Update must leave the result pending, so that the
    // second one, after PutChest, can build the row from it without a new search.
    form->TakeSearchResult(Found({{1.0, LeftLung}}));
    form->Update();
    EXPECT_TRUE(Rows().empty());
    PutChest(true);
    form->Update();
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ProximityFormTest, APickOnTheHeartMarksShowsAndListsTheShownStructuresNearestFirst) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    ShowStructures({Heart, LeftLung, RightLung});
    form->buttonTrack->Check(true);
    // HeartCentre is in template coordinates while picks arrive in world coordinates. The w of 1
    // makes the transform apply its translation as well.
    const glm::dvec4 point = area->TemplateToWorld(glm::dvec4(HeartCentre, 1.0));
    // The capture has to exist before the pick, or the message logged during it would be missed.
    testsupport::LogCapture log;
    // A left click completed by its release: the left button just changed.
    MouseEventArgs e = widgettest::Click(0, 0);
    e.leftChanged = true;
    form->OnPickLocation(e, point);
    EXPECT_TRUE(e.consumed);
    EXPECT_TRUE(log.HasMessage("Proximity: " + Vec4ToString(point)));
    EXPECT_EQ(form->GetLocation(), point);
    EXPECT_EQ(form->locationPositionLabel->GetText(), "Proximity Coordinate: " + PointText(glm::dvec3(point)));
    ASSERT_TRUE(area->GetProximityTarget());
    EXPECT_TRUE(area->GetProximityTarget()->GetObject()) << "the crosshair";
    // The crosshair and the label text are set by the pick itself, but the rows need this frame.
    form->Update();
    const auto rows = RowEntries();
    ASSERT_FALSE(rows.empty());
    // The picked point is the heart's own centre, hence a distance of 0.00 mm and the first place.
    EXPECT_EQ(rows.front(), (std::pair<std::int32_t, std::string>{Heart, "0.00 mm"}));
    for (const auto& [uid, text] : rows)
        EXPECT_TRUE(uid == Heart || uid == LeftLung || uid == RightLung) << uid << " is not shown";
}

TEST_F(ProximityFormTest, AnEmptySearchClearsTheRowsAtOnce) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    form->TakeSearchResult(Found({{1.0, LeftLung}}));
    form->Update();
    ASSERT_EQ(Rows().size(), 1u);
    // The Update above highlighted LeftLung as the nearest structure, so highlights are cleared
    // together with visibility before the search that must find nothing.
    Element::HideAll();
    Element::ClearHighlights(false);
    // No Update follows: a search with no hits clears the rows within this call, whereas one with
    // hits waits for the next frame.
    form->SetLocation(area->TemplateToWorld(glm::dvec4(HeartCentre, 1.0)));
    EXPECT_TRUE(Rows().empty()) << "no shown structure: no frame needed";
}

TEST_F(ProximityFormTest, ResetRemovesTheCrosshairAndTheRowsAndKeepsTheLocationText) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    ShowStructures({Heart});
    form->buttonTrack->Check(true);
    form->SetLocation(area->TemplateToWorld(glm::dvec4(HeartCentre, 1.0)));
    form->Update();
    ASSERT_FALSE(Rows().empty());
    // Copied before the reset, so that the label can be compared with its earlier text afterwards.
    const String shown = form->locationPositionLabel->GetText();
    form->buttonReset->click(form->buttonReset);
    EXPECT_TRUE(Rows().empty());
    // Reset takes only the object out of the target. The target itself stays, unlike in the test
    // with tracking off, where none is ever made.
    EXPECT_FALSE(area->GetProximityTarget()->GetObject());
    EXPECT_EQ(form->locationPositionLabel->GetText(), shown);
    // rfind with position 0 can match only at the start, so this checks the prefix without fixing
    // the coordinates.
    EXPECT_EQ(shown.rfind("Proximity Coordinate: (", 0), 0u);
}

// The switch guards OnPickLocation, not SetLocation: the empty-search test calls SetLocation with
// tracking off and still gets its search. An ignored pick also stays unconsumed, free for other
// handlers.
TEST_F(ProximityFormTest, APickWhileTrackIsOffDoesNothing) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    MouseEventArgs e = widgettest::Click(0, 0);
    e.leftChanged = true;
    form->OnPickLocation(e, area->TemplateToWorld(glm::dvec4(HeartCentre, 1.0)));
    EXPECT_FALSE(e.consumed);
    EXPECT_EQ(form->locationPositionLabel->GetText(), "");
    EXPECT_FALSE(area->GetProximityTarget());
}

struct Band {
    const char* name;
    double distance;
    Color colour;
    const char* text;
    friend void PrintTo(const Band& b, std::ostream* os) { *os << b.name; }
};

// WidgetFixture already brings the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class ProximityBandTest : public widgettest::WidgetFixture, public ::testing::WithParamInterface<Band> {};

TEST_P(ProximityBandTest, TheDistanceIsShownInItsBandsColour) {
    const Band& band = GetParam();
    const auto row = std::make_shared<ProximityLink>("ProximityLink", 0, band.distance);
    EXPECT_EQ(Color(row->labelDistance->textColor), band.colour);
    EXPECT_EQ(row->labelDistance->GetText(), band.text);
    // The static function is checked with the same distance, so the row and other users of
    // BandColor cannot drift apart.
    EXPECT_EQ(ProximityLink::BandColor(band.distance), band.colour);
    EXPECT_FALSE(row->element) << "id 0 has no structure";
}

// Each band includes its lower limit and excludes its upper one. The colour is chosen from the
// unrounded distance: 4.999 is shown as "5.00 mm" but stays red, while 5.0 with the same text is
// already orange.
INSTANTIATE_TEST_SUITE_P(
    Bands, ProximityBandTest,
    ::testing::Values(Band{"Pi", 3.14159, {255, 0, 0, 255}, "3.14 mm"},
                      Band{"JustUnder5", 4.999, {255, 0, 0, 255}, "5.00 mm"},
                      Band{"Exactly5", 5.0, {255, 128, 0, 255}, "5.00 mm"},
                      Band{"Exactly10", 10.0, {255, 255, 0, 255}, "10.00 mm"},
                      Band{"Exactly15", 15.0, {0, 255, 0, 255}, "15.00 mm"},
                      Band{"Exactly20", 20.0, {128, 128, 255, 255}, "20.00 mm"},
                      Band{"JustUnder30", 29.99, {192, 0, 192, 255}, "29.99 mm"},
                      Band{"Exactly30", 30.0, {255, 255, 255, 255}, "30.00 mm"}),
    [](const ::testing::TestParamInfo<Band>& info) { return std::string(info.param.name); });

class ProximityRowTest : public ProximityFormTest {
protected:
    // Gives the single row of a one-entry result, or null when none was built, so callers assert
    // it first. Building the row highlights its structure as the nearest; that highlight is
    // cleared to let each test start without one.
    std::shared_ptr<ProximityLink> RowOf(std::int32_t uid) {
        PutChest(true);
        form->TakeSearchResult(Found({{1.0, uid}}));
        form->Update();
        Element::ClearHighlights(false);
        const auto rows = Rows();
        return rows.empty() ? nullptr : rows.front();
    }
};

TEST_F(ProximityRowTest, HoverHighlightsTheStructureAndLeavingClearsEveryHighlight) {
    const auto row = RowOf(Heart);
    ASSERT_TRUE(row);
    // Another structure is highlighted first, so the test shows that hovering replaces the list
    // instead of adding to it.
    Element::Highlight(Element::Find(LeftLung), false, false);
    row->OnMouseEnter();
    EXPECT_EQ(Element::GetHighlightList(), std::vector<Element*>{Element::Find(Heart)});
    EXPECT_EQ(Element::GetHighlightText(), "") << "hovering names nothing";
    // Entering and leaving only change state; the label's colour is worked out in Update, so each
    // colour check needs one before it.
    row->Update();
    EXPECT_EQ(Color(row->labelElementInfo->textColor), ProximityLink::HoverColor);
    row->OnMouseLeave();
    EXPECT_TRUE(Element::GetHighlightList().empty());
    row->Update();
    EXPECT_EQ(Color(row->labelElementInfo->textColor), ProximityLink::HiddenColor) << "hidden, not highlighted";
    ShowStructures({Heart});
    row->Update();
    EXPECT_EQ(Color(row->labelElementInfo->textColor), Element::Find(Heart)->GetColor());
}

TEST_F(ProximityRowTest, AClickSelectsTheStructureAndARightClickAsksForItsMenu) {
    const auto row = RowOf(Heart);
    ASSERT_TRUE(row);
    MouseEventArgs click = widgettest::Click(0, 0);
    row->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(selected, std::vector<std::int32_t>{Heart});
    // Unlike hovering, which leaves this text empty, a click also names the structure.
    EXPECT_EQ(Element::GetHighlightText(), Element::Find(Heart)->GetName());
    MouseEventArgs right = widgettest::Click(0, 0, MouseEventType::RightRelease);
    row->OnRightClick(right);
    EXPECT_TRUE(right.consumed);
    EXPECT_EQ(menus, std::vector<Element*>{Element::Find(Heart)});
    // A consumed event is left alone.
    MouseEventArgs taken = widgettest::Click(0, 0);
    // One consumed event goes to both handlers, and the counts must stay at the one selection and
    // one menu from before.
    taken.consumed = true;
    row->OnLeftClick(taken);
    row->OnRightClick(taken);
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(ProximityRowTest, ADragThatEndsOnTheRowActsAsAClick) {
    const auto row = RowOf(Heart);
    ASSERT_TRUE(row);
    MouseEventArgs held = widgettest::Click(0, 0);
    // A drag event with the button still down is a move in progress. The next event leaves
    // leftButton unset, which the row takes as the release and treats as a click.
    held.leftButton = true;
    row->OnLeftDrag(held);
    EXPECT_TRUE(selected.empty()) << "still held";
    MouseEventArgs released = widgettest::Click(0, 0);
    row->OnLeftDrag(released);
    EXPECT_EQ(selected, std::vector<std::int32_t>{Heart});
    // No button is marked as held here, so the right drag counts as released and asks for the
    // menu.
    MouseEventArgs rightReleased = widgettest::Click(0, 0);
    row->OnRightDrag(rightReleased);
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(ProximityRowTest, AShiftClickOnARightOnlyStructureHidesItOnBothSidesAndAgainShowsIt) {
    const auto row = RowOf(Heart);
    ASSERT_TRUE(row);
    Element* heart = Element::Find(Heart);
    // Starting with one side shown tells a joint toggle from one per side: flipping each side
    // alone would give left shown and right hidden. The row must instead go from right only to
    // neither, and then to both.
    Element::SetVisible(heart, {.left = false, .right = true, .emit = false});
    MouseEventArgs click = widgettest::Click(0, 0);
    click.shiftKey = true;
    row->OnLeftClick(click);
    EXPECT_FALSE(heart->shownLeft);
    EXPECT_FALSE(heart->shownRight);
    EXPECT_TRUE(selected.empty()) << "Shift toggles instead of selecting";
    // The name label passes its click's Shift on too.
    MouseEventArgs again = widgettest::Click(0, 0);
    again.shiftKey = true;
    // The click goes to the label this time, and the label hands it to its row with the event's
    // shiftKey intact.
    row->labelElementInfo->OnLeftClick(again);
    EXPECT_TRUE(heart->shownLeft && heart->shownRight);
    EXPECT_TRUE(selected.empty());
    // Shift pressed only after a click, before it is handled: it selects.
    Keyboard::KeyState[platform::VK_SHIFT] = 0x80;
    // This event's own shiftKey stays false while the global key state says Shift is down. The row
    // must believe the event, which tells how things stood when the click happened.
    MouseEventArgs late = widgettest::Click(0, 0);
    row->labelElementInfo->OnLeftClick(late);
    // Shift is released before the check, so a failure there cannot leave the key down.
    Keyboard::Init();
    EXPECT_EQ(selected, std::vector<std::int32_t>{Heart});
}

TEST_F(ProximityRowTest, OnlyTheRowIsHitNeverItsLabels) {
    const auto row = RowOf(Heart);
    ASSERT_TRUE(row);
    // The point lies two pixels inside both the name label and the row, so either could answer the
    // hit test.
    const MouseEventArgs inside(double(row->labelElementInfo->GetLeft() + 2), double(row->GetTop() + 2), 0);
    EXPECT_EQ(row->GetControlAt(inside), row);
}

TEST_F(ProximityFormTest, PicksOnTheMouseThreadWhileFramesRun) {
    // Everything the second thread uses is set up before it starts; from then on the two threads
    // share the form, the area and the flag.
    const std::shared_ptr<BodyArea> area = PutChest(true);
    ShowStructures({Heart, LeftLung, RightLung});
    form->buttonTrack->Check(true);
    std::atomic<bool> done{false};
    // The lambda captures by reference, so the thread must be joined before done and area go out
    // of scope. It makes no checks itself; those wait until it has ended.
    std::thread mouse([&] {
        // Twenty picks, each one unit further along x from the heart's centre, so that new results
        // keep arriving while frames use up older ones.
        for (int i = 0; i < 20; ++i)
            form->SetLocation(area->TemplateToWorld(glm::dvec4(HeartCentre + glm::dvec3(i, 0, 0), 1.0)));
        done = true;
    });
    while (!done) form->Update();
    mouse.join();
    // The last pick may have left its result after the loop's final frame, so one more Update is
    // needed before the rows are checked.
    form->Update();
    EXPECT_FALSE(Rows().empty());
}

}  // namespace
