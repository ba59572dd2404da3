// The 3D hierarchy tree on a small hierarchy of its own: the row layout,
// which root is listed, hover highlighting, the three click actions with
// their debounce, scrolling, the drawn colours read back, and expansion
// from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/HierarchyNode.h"
#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/FontLibrary.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRHands.h"
#include "vr/input/Interaction3D.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/Hierarchy3DAtoms.h"
#include "vr/panels/PageTestSupport.h"
#include "vr/panels/PanelTarget.h"
#include "vr/sim/StandInControl.h"

using namespace controltest;
using namespace pagetest;
using namespace paneltest;

namespace {

// Metres on the panel per pixel of tree content, about 2.12 mm. The tests aim rays and find drawn
// rows with it, so it has to agree with the scale the tree itself uses.
constexpr float kMetresPerPixel = 0.000352778f * 6.0f;

// Each test's clock starts later than the last: the click debounce keeps
// its stamps for the whole run (in 32-bit milliseconds).
double NextStart() {
    // Steps of 1,000,000 ms are far longer than the 500 ms debounce, so a click of an earlier test
    // cannot block one here. The first value is 1.501e9, and 647 calls stay below the 32-bit limit
    // of about 2.147e9.
    static double next = 1.5e9;
    next += 1.0e6;
    return next;
}

// forest (0) > body (1, expanded) > A (10), B (20, expanded) > B1 (21); C (30, no element).
class HierarchyTest : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        testsupport::TestWindow();
        for (int picture : {hierarchypictures::kArrowDown, hierarchypictures::kArrowRight, hierarchypictures::kTicked,
                            hierarchypictures::kEmpty})
            static_cast<void>(TextureManager::Instance().LoadResource(picture));
        font = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
        // Expected positions are multiples of the line height, and a height of 0 would let rows
        // coincide. A fatal failure here keeps the test body from running.
        ASSERT_GT(font->GetLineHeight(), 0);
        elementA = Element::CreateCustom("Structure A");
        elementB = Element::CreateCustom("Structure B");
        elementB1 = Element::CreateCustom("Structure B1");
        // Hidden on both sides, so the first click on a check button has to show them.
        for (Element* e : {elementA, elementB, elementB1}) {
            e->shownLeft = false;
            e->shownRight = false;
        }
        // Parents come before their children: Node attaches through forest, which must exist
        // first, and the parent's id has to be in the tree already.
        forest = Node(0, -1, nullptr, "forest");
        body = Node(1, 0, nullptr, "body");
        a = Node(10, 1, elementA, "node A");
        b = Node(20, 1, elementB, "node B");
        b1 = Node(21, 20, elementB1, "node B1");
        c = Node(30, 1, nullptr, "Group C");
        SetNodeExpanded(forest, true);
        SetNodeExpanded(body, true);
        SetNodeExpanded(b, true);
        state.root = forest;
        // The highlights and the last highlighted node are static and outlive a test, so they are
        // reset here and in TearDown. The counter is connected afterwards, so this clearing is not
        // counted.
        Element::ClearHighlights(false);
        Hierarchy3D::LastHighlightedNode() = 0;
        highlightSignals = 0;
        highlightCounter = ElementHighlightChanged().connect([this] { ++highlightSignals; });
    }
    void TearDown() override {
        // The slot captures this, so it is cut off before the remaining clearing. The hovered
        // control is a raw pointer to a tree local to the test body and must not stay set for the
        // next test.
        highlightCounter.disconnect();
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
        Element::ClearHighlights(false);
        Hierarchy3D::LastHighlightedNode() = 0;
        SimulatedHands::TearDown();
    }

    // Creates a node owned by the fixture and hangs it under parentUid; a negative parent makes it
    // the root. Raw pointers to nodes stay valid as the vector grows because it holds unique_ptrs.
    // A null element gives the node element id 0, and a refused attachment fails the test.
    HierarchyNode* Node(std::int32_t uid, std::int32_t parentUid, Element* e, const char* name) {
        nodes.push_back(std::make_unique<HierarchyNode>(uid, parentUid, e ? e->GetUid() : 0, 0, name));
        HierarchyNode* node = nodes.back().get();
        node->element = e;
        if (parentUid < 0)
            node->depth = 0;
        else
            EXPECT_TRUE(forest->AttachChild(node));
        return node;
    }

    // Size, font and hierarchy are set before Rebuild because the layout takes row heights from
    // the font and link widths from the inner width. Hierarchy 1 is body, which gets no row
    // itself: the list starts with its children.
    std::shared_ptr<Hierarchy3D> Tree(glm::vec2 size = glm::vec2(1.35f, 1.65f)) {
        auto tree = Control3D::Make<Hierarchy3D>(nullptr, glm::mat4(1.0f), &state);
        tree->Size = size;
        tree->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
        tree->TextFont = font;
        tree->SetHierarchy(1);
        tree->Rebuild();
        return tree;
    }
    float L() const { return float(font->GetLineHeight()); }
    // The pose whose ray meets content pixel (x, y) of an unscrolled tree.
    static vr::TrackedDevicePose_t At(const Hierarchy3D& tree, float x, float y) {
        // Margins take 0.05 m off each dimension, 0.025 m per side. Content y runs downwards from
        // the top while panel y runs upwards, hence the opposite signs: for the default size,
        // pixel (0, 0) is at (-0.65, 0.80) m.
        const glm::vec2 inner = tree.Size - glm::vec2(0.05f);
        return PoseAt(-inner.x / 2.0f + x * kMetresPerPixel, inner.y / 2.0f - y * kMetresPerPixel);
    }
    // The centre of the atom at that index.
    static vr::TrackedDevicePose_t AtAtom(const Hierarchy3D& tree, std::size_t index) {
        // The height is used for both axes. Buttons and arrows are hit in the middle; a link,
        // which is far wider than tall, is hit half a row height from its left end, at the start
        // of the name.
        const auto atom = tree.GetAtoms().at(index);
        return At(tree, atom->position.x + atom->size.y / 2.0f, atom->position.y + atom->size.y / 2.0f);
    }
    static bool Handle(Hierarchy3D& tree, const vr::TrackedDevicePose_t& pose, const vr::VRControllerState001_t& s) {
        return tree.HandleControllerEvent(EventFrom(kRightHand), pose, s);
    }

    HierarchyState state;
    std::vector<std::unique_ptr<HierarchyNode>> nodes;
    HierarchyNode *forest = nullptr, *body = nullptr, *a = nullptr, *b = nullptr, *b1 = nullptr, *c = nullptr;
    Element *elementA = nullptr, *elementB = nullptr, *elementB1 = nullptr;
    std::shared_ptr<Font> font;
    std::atomic<int> highlightSignals{0};
    boost::signals2::scoped_connection highlightCounter;
    // Constructed before SetUp runs. Time stands still until a test calls Advance, so debounce
    // intervals are exact.
    ManualClock clock{NextStart()};
};

}  // namespace

TEST_F(HierarchyTest, RowsAreIndentedByDepthSpacedAndGroupedWithRoomForAnArrow) {
    auto tree = Tree();
    const auto atoms = tree->GetAtoms();
    ASSERT_EQ(atoms.size(), 9u) << "A 2, B 3, B1 2, C 2";
    const float l = L();
    // About 614 content pixels for the 1.30 m between the margins.
    const float innerPixels = 1.30f / kMetresPerPixel;
    struct Expect {
        HierarchyNode* node;
        float x, y;
    };
    // A quarter line of extra space separates the direct children of body, but not B from its
    // child B1. With a line height of 32: B at 48, B1 at 88, C at 136.
    const float rowB = l + 8 + 0.25f * l;
    const float rowB1 = rowB + l + 8;
    const float rowC = rowB1 + l + 8 + 0.25f * l;
    const Expect expected[] = {
        {a, 0, 0},           {a, 2 * l + 8, 0},        {b, 0, rowB},         {b, l + 4, rowB},
        {b, 2 * l + 8, rowB}, {b1, l, rowB1},          {b1, l + 2 * l + 8, rowB1}, {c, 0, rowC},
        {c, 2 * l + 8, rowC},
    };
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_EQ(atoms[i]->node, expected[i].node) << i;
        EXPECT_NEAR(atoms[i]->position.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(atoms[i]->position.y, expected[i].y, 1e-3f) << i;
        EXPECT_EQ(atoms[i]->size.y, l) << i;
    }
    // B is the one row with children, hence the one arrow. Rows without it keep its column free,
    // so names at the same depth line up.
    EXPECT_NE(dynamic_cast<Hierarchy3D::HierarchyArrow3D*>(atoms[3].get()), nullptr);
    const auto* linkA = dynamic_cast<Hierarchy3D::HierarchyLink3D*>(atoms[1].get());
    const auto* linkC = dynamic_cast<Hierarchy3D::HierarchyLink3D*>(atoms[8].get());
    ASSERT_NE(linkA, nullptr);
    ASSERT_NE(linkC, nullptr);
    EXPECT_EQ(linkA->text, "Structure A") << "the element's name";
    EXPECT_EQ(linkC->text, "Group C") << "the node's own name without an element";
    // The link reaches a full inner width past its text, which makes the empty rest of the row
    // clickable.
    EXPECT_NEAR(linkA->size.x, float(font->GetTextWidth(linkA->text)) + innerPixels, 0.01f);
    // The extent is measured at the right and bottom edges of the last atom, C's name.
    const glm::vec2 extent = tree->GetContentExtent();
    EXPECT_NEAR(extent.x, atoms[8]->position.x + atoms[8]->size.x, 1e-3f);
    EXPECT_NEAR(extent.y, rowC + l, 1e-3f);
}

TEST_F(HierarchyTest, ACollapsedRootAnUnknownIdOrNoForestListNothing) {
    // The root's own row is not listed, so folding it leaves no rows and an extent of zero.
    SetNodeExpanded(body, false);
    auto tree = Tree();
    EXPECT_TRUE(tree->GetAtoms().empty());
    EXPECT_EQ(tree->GetContentExtent(), glm::vec2(0.0f));
    SetNodeExpanded(body, true);
    tree->SetHierarchy(99);
    tree->Rebuild();
    EXPECT_TRUE(tree->GetAtoms().empty());
    EXPECT_EQ(tree->GetSelectedRoot(), nullptr);

    HierarchyState none;
    // Capturing starts before the rebuild that logs the message.
    const testsupport::LogCapture log;
    auto orphan = Control3D::Make<Hierarchy3D>(nullptr, glm::mat4(1.0f), &none);
    orphan->TextFont = font;
    orphan->SetHierarchy(1);
    orphan->Rebuild();
    EXPECT_TRUE(log.HasMessage("WTF, Where is our Hierarchy?!"));
    EXPECT_EQ(orphan->GetSelectedRoot(), nullptr);
    EXPECT_TRUE(orphan->GetAtoms().empty());
}

TEST_F(HierarchyTest, PointingAtARowHighlightsItsStructuresOnceAndAnotherRowSwitches) {
    auto tree = Tree();
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    // Buttons takes the pressed buttons first, then the touched ones. A resting thumb without the
    // trigger highlights but does not consume the event, hence false.
    EXPECT_FALSE(Handle(*tree, AtAtom(*tree, 1), Buttons(0, kPad)));
    EXPECT_TRUE(elementA->highlighted);
    EXPECT_EQ(highlightSignals, 1);
    // Atom 0 is A's check button and atom 1 its name; both carry node 10, and the repeat is
    // recognised by node, not by atom.
    EXPECT_FALSE(Handle(*tree, AtAtom(*tree, 0), Buttons(0, kPad)));
    EXPECT_EQ(highlightSignals, 1) << "the same row again";
    EXPECT_EQ(Hierarchy3D::LastHighlightedNode(), 10);
    Handle(*tree, AtAtom(*tree, 4), Buttons(0, kPad));
    EXPECT_FALSE(elementA->highlighted);
    EXPECT_TRUE(elementB->highlighted);
    EXPECT_TRUE(elementB1->highlighted) << "and the sub-structures";
    EXPECT_EQ(highlightSignals, 2);
    // Below the last row, yet still on the panel, whose inner height is about 755 pixels.
    Handle(*tree, At(*tree, 1.0f, 600.0f), Buttons(0, kPad));
    EXPECT_EQ(Hierarchy3D::LastHighlightedNode(), 0) << "no row under the ray";

    PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
    EXPECT_FALSE(Handle(*tree, AtAtom(*tree, 1), Buttons(0, kPad))) << "not the hovered control";
    EXPECT_FALSE(elementA->highlighted);
}

// The headset tooltip shows the highlight text: a hovered row names what it
// highlights.
TEST_F(HierarchyTest, AHoveredRowNamesItsStructuresInTheHighlightText) {
    Element* elementC1 = Element::CreateCustom("Structure C1");
    elementC1->shownLeft = elementC1->shownRight = false;
    // With a child, C gains an arrow, which moves its name from index 8 to 9. It stays folded, so
    // C1 has no row but is still highlighted through C.
    Node(31, 30, elementC1, "node C1");
    SetNodeExpanded(c, false);
    auto tree = Tree();
    // Rows: A (button, link), B (button, arrow, link), B1 (button, link),
    // C (button, arrow, link).
    struct Row {
        std::size_t atom;
        const char* text;
        std::vector<Element*> highlighted;
    };
    // B is named by its own structure alone although B1 lights up too. C has no element, so its
    // text is a numbered list of the structures below it.
    const Row rows[] = {{1, "Structure A", {elementA}},
                        {4, "Structure B", {elementB, elementB1}},
                        {6, "Structure B1", {elementB1}},
                        {9, "1)\tStructure C1", {elementC1}}};
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    int signals = highlightSignals;
    for (const Row& row : rows) {
        Handle(*tree, AtAtom(*tree, row.atom), Buttons(0, kPad));
        EXPECT_EQ(Element::GetHighlightText(), String(row.text)) << row.text;
        for (Element* e : row.highlighted) EXPECT_TRUE(e->highlighted) << row.text;
        EXPECT_EQ(highlightSignals, ++signals) << row.text << ": announced once";
    }
    Handle(*tree, AtAtom(*tree, 1), Buttons(0, 0));
    EXPECT_EQ(Element::GetHighlightText(), String()) << "the lifted thumb clears the text with the highlights";
}

TEST_F(HierarchyTest, LiftingTheThumbClearsUnlessTheOtherThumbRests) {
    auto tree = Tree();
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    Handle(*tree, AtAtom(*tree, 1), Buttons(0, kPad));
    ASSERT_TRUE(elementA->highlighted);
    // The other hand as the VR document would answer for it.
    std::atomic<bool> otherTouching{true};
    std::atomic<std::uint32_t> askedFor{0};
    // The query is shared beyond this test and captures locals by reference, so it must be
    // replaced before they go out of scope; the empty function below does that.
    SetOtherHandTouchingQuery([&](std::uint32_t device) {
        askedFor = device;
        return otherTouching.load();
    });
    // The runtime's own left hand is not what counts: only the answer does.
    vr::sim::Control().SetButtons(kLeftHand, 0, 0);
    Handle(*tree, AtAtom(*tree, 1), Buttons(0, 0));
    EXPECT_EQ(askedFor, kRightHand) << "asked about the hand that lifted its thumb";
    EXPECT_TRUE(elementA->highlighted) << "the other thumb rests on its touchpad";
    otherTouching = false;
    // Clearing has to be announced exactly once, like highlighting.
    const int before = highlightSignals;
    Handle(*tree, AtAtom(*tree, 1), Buttons(0, 0));
    SetOtherHandTouchingQuery({});
    EXPECT_FALSE(elementA->highlighted);
    EXPECT_EQ(Hierarchy3D::LastHighlightedNode(), 0);
    EXPECT_EQ(highlightSignals, before + 1);
}

TEST_F(HierarchyTest, TheCheckButtonTogglesAtMostEveryHalfSecond) {
    auto tree = Tree();
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    // Atom 2 is B's check button. The atom is looked up anew for each click.
    const auto click = [&] { return Handle(*tree, AtAtom(*tree, 2), Buttons(kTrigger, kPad)); };
    EXPECT_TRUE(click());
    EXPECT_TRUE(elementB->shownLeft && elementB->shownRight);
    EXPECT_TRUE(elementB1->shownLeft && elementB1->shownRight) << "and its sub-structures";
    clock.Advance(100);
    // A click within the interval changes nothing but is still consumed, so the result stays true.
    EXPECT_TRUE(click());
    EXPECT_TRUE(elementB->shownLeft) << "within 500 ms";
    // Now 550 ms after the first click and 450 ms after the ignored one. The toggle succeeds, so
    // the interval counts from the last accepted click and ignored clicks do not extend it.
    clock.Advance(450);
    EXPECT_TRUE(click());
    EXPECT_FALSE(elementB->shownLeft || elementB->shownRight);
    EXPECT_FALSE(elementB1->shownLeft);
    EXPECT_FALSE(Handle(*tree, AtAtom(*tree, 2), Buttons(kTrigger, 0))) << "no thumb, no row to act on";
}

TEST_F(HierarchyTest, TheArrowExpandsThroughTheSharedFlagAndEveryTreeRebuilds) {
    auto tree = Tree();
    auto other = Tree();
    int desktopRebuilds = 0;
    // Stands for a desktop view listening to the same signal that the VR trees rebuild on.
    const boost::signals2::scoped_connection desktop = HierarchyChanged().connect([&] { ++desktopRebuilds; });
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    EXPECT_TRUE(Handle(*tree, AtAtom(*tree, 3), Buttons(kTrigger, kPad)));
    EXPECT_FALSE(IsNodeExpanded(b));
    EXPECT_EQ(desktopRebuilds, 1);
    // Folding B removes B1's button and name, 9 - 2 = 7. The rows are already rebuilt when Handle
    // returns, and B's arrow keeps index 3 because just later rows vanish.
    EXPECT_EQ(tree->GetAtoms().size(), 7u) << "B1 folded away";
    EXPECT_EQ(other->GetAtoms().size(), 7u) << "the other tree rebuilt too";
    // Past the 500 ms debounce, otherwise the second click would be swallowed.
    clock.Advance(600);
    EXPECT_TRUE(Handle(*tree, AtAtom(*tree, 3), Buttons(kTrigger, kPad)));
    EXPECT_TRUE(IsNodeExpanded(b));
    EXPECT_EQ(tree->GetAtoms().size(), 9u);
}

TEST_F(HierarchyTest, TheNameAndTheRestOfItsRowSelectTheStructure) {
    SelectionRecorder recorder;
    auto tree = Tree();
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    const auto link = tree->GetAtoms().at(1);
    // 100 pixels right of the last letter: no text is there, but the link's width still covers it.
    const float beyondName = link->position.x + float(font->GetTextWidth("Structure A")) + 100.0f;
    EXPECT_TRUE(Handle(*tree, At(*tree, beyondName, link->position.y + 2.0f), Buttons(kTrigger, kPad)));
    EXPECT_EQ(recorder.Selected(), std::vector<std::int32_t>{elementA->GetUid()});
}

TEST_F(HierarchyTest, ThePressedTouchpadScrollsByTimeOverTwiceTheInnerHeight) {
    auto tree = Tree();
    PrimaryControl3D::GetInstance()->SetHovered(tree.get(), kRightHand);
    // Makes the last pass one second old. The handler does not advance this value, so each
    // scrolling call below sees the same elapsed second.
    Interaction3D::GetInstance()->LastPassTime = std::int32_t(clock.Now()) - 1000;
    EXPECT_FALSE(Handle(*tree, AtAtom(*tree, 1), Buttons(kPad, kPad, 1.0f))) << "no callbacks, no scrolling";
    float fraction = 0.5f;
    tree->SetScrollCallbacks([&] { return fraction; }, [&](float value) { fraction = value; });
    EXPECT_TRUE(Handle(*tree, AtAtom(*tree, 1), Buttons(kPad, kPad, 1.0f)));
    // One second at full deflection moves 1 m, over twice the inner height of 1.60 m: 1 / 3.2 =
    // 0.3125. Pushing up lowers the fraction.
    EXPECT_NEAR(fraction, 0.5f - 0.3125f, 1e-5f);
    // 0.1875 - 0.3125 would be negative and is held at 0. The deflection of -10 then adds 3.125
    // and is held at 1.
    EXPECT_TRUE(Handle(*tree, AtAtom(*tree, 1), Buttons(kPad, kPad, 1.0f)));
    EXPECT_EQ(fraction, 0.0f) << "never below 0";
    EXPECT_TRUE(Handle(*tree, AtAtom(*tree, 1), Buttons(kPad, kPad, -10.0f)));
    EXPECT_EQ(fraction, 1.0f) << "never above 1";
    // The whole list fits: the fraction moves nothing.
    EXPECT_EQ(tree->GetContentMatrix()[3].y, 0.0f);
}

TEST_F(HierarchyTest, NamesAreDrawnInTheirStructuresColoursWithBlackShownGrey) {
    elementA->SetColor(::Color(220, 0, 0, 255));
    elementA->shownLeft = true;
    elementB->SetColor(::Color(0, 0, 0, 255));
    elementB->shownRight = true;
    // At 0.4 m the panel fills the 400-pixel target, and its content lies between 25 and 375 in
    // both directions.
    auto tree = Tree(glm::vec2(0.4f, 0.4f));
    PanelTarget target;
    tree->Draw(glm::mat4(1.0f));
    target.ReadBack("hierarchy-rows");
    const float l = L();
    // A row's band in target pixels (one per millimetre, y up from 0).
    const auto band = [&](float rowTop) {
        // Content starts at pixel 375 and grows downwards while target rows count upwards. With a
        // line height of 32, a row is 67 pixels tall and the first band runs from 308 to 375.
        const int top = int(200.0f + 175.0f - rowTop * kMetresPerPixel * 1000.0f);
        return std::pair{top - int(l * kMetresPerPixel * 1000.0f), top};
    };
    // Counts matching pixels from fromX to the right edge, with the band cut to the target's
    // height. Starting at linkX keeps the check button and the arrow out of the count.
    const auto count = [&](std::pair<int, int> rows, int fromX, auto test) {
        int found = 0;
        for (int y = std::max(0, rows.first); y < std::min(400, rows.second); ++y)
            for (int x = fromX; x < 400; ++x) found += test(target.At(x, y));
        return found;
    };
    const int linkX = int(200.0f - 175.0f + (2 * l + 8) * kMetresPerPixel * 1000.0f);
    const auto red = [](Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; };
    // Accepts 104 to 152 per channel, well above the panel's own grey of about 26, so the
    // background cannot pass for text.
    const auto grey = [](Pixel p) { return std::abs(p.r - 128) < 25 && std::abs(p.g - 128) < 25 && std::abs(p.b - 128) < 25; };
    const auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const float rowB = l + 8 + 0.25f * l;
    EXPECT_GT(count(band(0), linkX, red), 20) << "A in its own red";
    EXPECT_GT(count(band(rowB), linkX, grey), 20) << "B's black as grey";
    EXPECT_EQ(count(band(rowB), linkX, red), 0);
    const int buttonX = 200 - 175;
    int buttonPixels = 0;
    for (int y = band(0).first; y < band(0).second; ++y)
        for (int x = buttonX; x < buttonX + int(l * kMetresPerPixel * 1000.0f); ++x) {
            const Pixel p = target.At(x, y);
            // The panel is neutral and dark, so a pixel whose red and blue differ, or whose green
            // exceeds 60, comes from the picture.
            buttonPixels += std::abs(p.r - p.b) > 0 || p.g > 60;
        }
    EXPECT_GT(buttonPixels, 10) << "the check button's picture";
    const float rowC = rowB + 2 * (l + 8) + 0.25f * l;
    EXPECT_GT(count(band(rowC), linkX, white), 20) << "C without an element in white";
}

TEST_F(HierarchyTest, ExpansionFromTheDesktopAndFromVRAtOnceLosesNoFlip) {
    auto tree = Tree();
    // The shared pointer keeps this arrow alive while rebuilds replace the tree's atoms; its node
    // belongs to the fixture.
    const auto arrow = std::static_pointer_cast<Hierarchy3D::HierarchyArrow3D>(tree->GetAtoms().at(3));
    ASSERT_EQ(arrow->node, b);
    const bool before = IsNodeExpanded(b);
    // Each thread raises this as its last step, which lets the main thread keep drawing until both
    // are done instead of blocking in join.
    std::atomic<int> finished{0};
    std::thread vrThread([&] {
        // OnClick is called directly, past the event handler and its debounce, so each of the 2000
        // calls flips the flag.
        for (int i = 0; i < 2000; ++i) arrow->OnClick();
        ++finished;
    });
    std::thread desktop([&] {
        for (int i = 0; i < 2000; ++i) {
            // The flag is flipped before the signal, so the rebuild it triggers can see the new
            // state.
            FlipNodeExpanded(b);
            HierarchyChanged()();
        }
        ++finished;
    });
    {
        // The main thread draws the rows while both rebuild them.
        PanelTarget target;
        while (finished < 2) tree->Draw(glm::mat4(1.0f));
    }
    vrThread.join();
    desktop.join();
    // An even number of flips restores the flag; a single lost one would leave it reversed.
    EXPECT_EQ(IsNodeExpanded(b), before) << "4000 flips leave the flag as it was";
    // The last rebuild during the race may have read the flag before the other thread's final
    // flip, so the rows are built once more before they are counted.
    tree->Rebuild();
    EXPECT_EQ(tree->GetAtoms().size(), 9u);
}
