// The process-wide element state: hiding everything, the highlight list and
// text, the selection, the mouse signals and the presets' statuses. Each
// case counts the signals its step raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/time/Clock.h"
#include "gl/window/MouseEventArgs.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"
#include "volume/elements/ElementStatus.h"
#include "volume/elements/ElementSignalCounts.h"

namespace {

using elementtest::SignalCounter;
using elementtest::SignalCounts;

// These three helpers set one counter and leave the other five at zero. As the comparison covers
// the whole struct, a step that raises an unexpected signal of another sort fails too.
SignalCounts Visibility(int n) { return SignalCounts{.visibility = n}; }
SignalCounts Highlights(int n) { return SignalCounts{.highlight = n}; }
SignalCounts Selections(int n) { return SignalCounts{.selection = n}; }

// Every test starts from empty lists: the state is the process's.
class ElementState : public testing::Test {
protected:
    // Clearing what an earlier test left may itself raise signals, so the counts are discarded
    // last. Without that step the first Take of a test could include them.
    void SetUp() override {
        Element::HideAll();
        Element::ClearHighlights(false);
        Element::ClearSelection();
        (void)signals.Take();
    }

    // The elements are registered with the process and stay there after the test. The result
    // follows the order of the names, so tests can address them by index.
    static std::vector<Element*> Made(std::initializer_list<const char*> names) {
        std::vector<Element*> made;
        for (const char* name : names) made.push_back(Element::CreateCustom(name));
        return made;
    }

    // Orders by address, as the state's sorted lists do, and not by name or uid. std::less gives a
    // total order even for unrelated pointers, which a plain < does not promise. The list is taken
    // by value, so the caller's order survives.
    static std::vector<Element*> Sorted(std::vector<Element*> list) {
        std::sort(list.begin(), list.end(), std::less<Element*>());
        return list;
    }

    // Connected from before SetUp until the fixture is destroyed. Each test gets a new fixture, so
    // its counts and its mouse elements start empty.
    SignalCounter signals;
};

TEST_F(ElementState, ListsAndRegistryArePreparedForTheWholeCatalogue) {
    // The leading :: selects the global function; without it the name would mean the fixture
    // class.
    ElementProcessState& state = ::ElementState();
    // Capacity and not size: the lists are empty here, but can take 65535 entries without moving
    // their storage.
    EXPECT_GE(state.shownList.capacity(), 65535u);
    EXPECT_GE(state.highlightList.capacity(), 65535u);
    EXPECT_GE(state.selectionList.capacity(), 65535u);
    // A hash map rehashes once its size exceeds buckets times load factor. At a maximum load
    // factor of 1.0 this asks for 65535 buckets, at 0.5 for 131070.
    EXPECT_GE(double(state.registry.bucket_count()), 65535.0 / state.registry.max_load_factor());
}

// HideAll over shown lists of several shapes.
struct HideAllCase {
    // Becomes part of the test's name through the lambda at the instantiation, so it is limited to
    // letters, digits and underscores and must be unique in its list.
    const char* name;
    // Sides shown per element before HideAll.
    std::vector<std::pair<bool, bool>> shown;
    // What HideAll alone raises; the signals of the preparation are taken and dropped before it.
    SignalCounts expected;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. SetUp thus runs before each case as well.
class HideAllCases : public ElementState, public testing::WithParamInterface<HideAllCase> {};

TEST_P(HideAllCases, ClearsBothSidesOfListedElementsAndEmitsOnlyForAList) {
    std::vector<Element*> elements;
    for (auto [left, right] : GetParam().shown) {
        Element* e = Element::CreateCustom("Hidden");
        // Puts the element on the shown list if at least one side is true. With both false it
        // stays unlisted.
        Element::SetVisible(e, {.left = left, .right = right});
        // A side set behind the list's back is cleared too.
        e->shownRight = true;
        elements.push_back(e);
    }
    (void)signals.Take();
    // Works from the shown list, not the registry, and signals once for the whole list, however
    // many elements it holds.
    Element::HideAll();
    EXPECT_EQ(signals.Take(), GetParam().expected);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Mirrors the listing rule of SetVisible: one shown side is enough.
        const bool wasListed = GetParam().shown[i].first || GetParam().shown[i].second;
        EXPECT_FALSE(elements[i]->shownLeft) << i;
        // An unlisted element keeps the right side that was set directly. In "ListedAndUnlisted"
        // elements 0 and 2 end up hidden, while element 1 still has shownRight true.
        EXPECT_EQ(elements[i]->shownRight.load(), !wasListed) << i;
    }
    EXPECT_TRUE(Element::GetShownList().empty());
}

// Three listed-and-hidden shapes expect one signal each, the two without a listed element none.
INSTANTIATE_TEST_SUITE_P(
    Lists, HideAllCases,
    testing::Values(HideAllCase{"Empty", {}, Visibility(0)},
                    HideAllCase{"OneLeft", {{true, false}}, Visibility(1)},
                    HideAllCase{"OneBothSides", {{true, true}}, Visibility(1)},
                    // Hidden when set: never listed, so nothing to hide and no signal.
                    HideAllCase{"OnlyUnlisted", {{false, false}}, Visibility(0)},
                    HideAllCase{"ListedAndUnlisted", {{false, true}, {false, false}, {true, false}}, Visibility(1)}),
    [](const testing::TestParamInfo<HideAllCase>& info) { return std::string(info.param.name); });

TEST_F(ElementState, HighlightManyNumbersTrimmedNamesAndMergesTheListSorted) {
    std::vector<Element*> abc = Made({" A", "B ", "C"});
    // The same elements as C, A, B with gaps, so that the numbering can be told apart from the
    // first call's and from the sorted list.
    std::vector<Element*> withGaps = {nullptr, abc[2], abc[0], nullptr, abc[1]};
    Element::HighlightMany({abc[0], nullptr, abc[1], abc[2]});
    EXPECT_EQ(signals.Take(), Highlights(1));
    // Numbers follow the order passed in and skip null entries: B comes after a null yet gets 2.
    // Newlines stand between entries, with none at the end.
    EXPECT_EQ(Element::GetHighlightText(), "1)\tA\n2)\tB\n3)\tC");
    EXPECT_EQ(Element::GetHighlightList(), Sorted(abc));
    for (Element* e : abc) EXPECT_TRUE(e->highlighted);

    // A second call appends to the text without a separator, as callers
    // clear first; the list keeps each element once.
    Element::HighlightMany(withGaps);
    // The signal comes again although the list gained no element; a non-empty argument is enough
    // here.
    EXPECT_EQ(signals.Take(), Highlights(1));
    // The second call starts counting at 1 again, which gives "C1)" where the two texts meet.
    EXPECT_EQ(Element::GetHighlightText(), "1)\tA\n2)\tB\n3)\tC1)\tC\n2)\tA\n3)\tB");
    EXPECT_EQ(Element::GetHighlightList(), Sorted(abc));

    // An empty list changes nothing and stays silent.
    Element::HighlightMany({});
    EXPECT_EQ(signals.Take(), Highlights(0));
    EXPECT_EQ(Element::GetHighlightList().size(), 3u);
}

struct ClearCase {
    const char* name;
    // Whether one element is highlighted before the call.
    bool listHoldsSomething;
    bool emit;
    SignalCounts expected;
};

class ClearHighlightCases : public ElementState, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearHighlightCases, EmitOnceOnlyForANonEmptyListWhenAsked) {
    Element* e = Element::CreateCustom("Lit");
    // Highlighted without a signal, so the count taken below belongs to ClearHighlights alone.
    if (GetParam().listHoldsSomething) Element::Highlight(e, true, false);
    // Fixes the time the call will record. Every case expects 4321, so the time is stored even
    // when the list was empty and no signal follows.
    ManualClock clock(4321);
    Element::ClearHighlights(GetParam().emit);
    EXPECT_EQ(signals.Take(), GetParam().expected);
    EXPECT_EQ(Element::GetHighlightTime(), 4321);
    EXPECT_EQ(Element::GetHighlightText(), "");
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_FALSE(e->highlighted);
}

INSTANTIATE_TEST_SUITE_P(Lists, ClearHighlightCases,
                         testing::Values(ClearCase{"FullWithEmit", true, true, Highlights(1)},
                                         ClearCase{"FullWithoutEmit", true, false, Highlights(0)},
                                         ClearCase{"EmptyWithEmit", false, true, Highlights(0)},
                                         ClearCase{"EmptyWithoutEmit", false, false, Highlights(0)}),
                         [](const testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

// One step of Highlight: the element (index into the made elements, -1 for
// none), its arguments, the clock, and what follows.
struct HighlightStep {
    int element;
    bool setText;
    bool emit;
    // Set on the clock before the call and expected back as the highlight time, also for the step
    // without an element.
    double now;
    const char* text;
    std::size_t listSize;
    SignalCounts expected;
};

TEST_F(ElementState, SecondHighlightOfAnElementChangesOnlyTextAndTime) {
    std::vector<Element*> made = Made({" First ", "Second"});
    ManualClock clock;
    // Step 0 adds the first element without text. Step 1 repeats it, so emit has no effect, but
    // the text becomes "First". Step 2 adds the second silently, step 3 puts the text back, and
    // step 4 changes nothing but the time. Here a text replaces the previous one, where
    // HighlightMany appends.
    const HighlightStep steps[] = {
        {0, false, true, 100, "", 1, Highlights(1)},
        {0, true, true, 200, "First", 1, Highlights(0)},
        {1, true, false, 300, "Second", 2, Highlights(0)},
        {0, true, true, 400, "First", 2, Highlights(0)},
        {1, false, true, 500, "First", 2, Highlights(0)},
        // None: the time is recorded, nothing else.
        {-1, true, true, 600, "First", 2, Highlights(0)},
    };
    int index = 0;
    for (const HighlightStep& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        clock.Set(step.now);
        // The index -1 is turned into null before the vector is touched.
        Element::Highlight(step.element < 0 ? nullptr : made[step.element], step.setText, step.emit);
        EXPECT_EQ(signals.Take(), step.expected);
        EXPECT_EQ(Element::GetHighlightTime(), step.now);
        EXPECT_EQ(Element::GetHighlightText(), step.text);
        EXPECT_EQ(Element::GetHighlightList().size(), step.listSize);
    }
    // In order of highlighting, not sorted: only HighlightMany sorts.
    EXPECT_EQ(Element::GetHighlightList(), made);
}

// The slot runs inside Highlight on the same thread. Reading the list there has to return at once,
// as a lock the same thread could not take again would hang the test, and the element must be
// listed before the signal goes out.
TEST_F(ElementState, HighlightEmitsWhileItsListIsHeldAndASlotMayReadIt) {
    Element* e = Element::CreateCustom("Slot");
    std::vector<Element*> seen;
    // Declared after seen, so it disconnects before the vector it writes to is destroyed.
    boost::signals2::scoped_connection reader =
        ElementHighlightChanged().connect([&] { seen = Element::GetHighlightList(); });
    Element::Highlight(e, false, true);
    EXPECT_EQ(seen, std::vector<Element*>{e});
}

TEST_F(ElementState, SelectionIsSortedWithoutDuplicatesAndClearingEmitsOnlyWhenItHeldSomething) {
    std::vector<Element*> made = Made({"S1", "S2", "S3"});
    struct Step {
        std::function<void()> action;
        std::vector<Element*> expectedList;
        SignalCounts expected;
    };
    // Additions join what is already selected: S3, S1, S3 leaves S1 and S3, then S2, null, S1
    // completes the three. Adding an empty list still signals, unlike HighlightMany with an empty
    // list, whereas clearing signals just when something was selected.
    const Step steps[] = {
        {[] { Element::ClearSelection(); }, {}, Selections(0)},
        {[&] { Element::AddToSelection({made[2], made[0], made[2]}); }, Sorted({made[0], made[2]}), Selections(1)},
        {[&] { Element::AddToSelection({made[1], nullptr, made[0]}); }, Sorted(made), Selections(1)},
        {[] { Element::AddToSelection({}); }, Sorted(made), Selections(1)},
        {[] { Element::ClearSelection(); }, {}, Selections(1)},
        {[] { Element::ClearSelection(); }, {}, Selections(0)},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        step.action();
        EXPECT_EQ(signals.Take(), step.expected);
        EXPECT_EQ(Element::GetSelectionList(), step.expectedList);
    }
}

TEST_F(ElementState, MouseSignalsCarryTheEventAndTheElement) {
    Element* e = Element::CreateCustom("Mouse");
    // The x of 3 differs from the initial seenX of 0, so the check below shows that the slot
    // received this event's data.
    MouseEventArgs event(3, 4, 0);
    double seenX = 0;
    boost::signals2::scoped_connection position =
        ElementPressed().connect([&](MouseEventArgs& args, Element*) { seenX = args.x; });
    Element::SignalHover(e, event);
    Element::SignalPressed(e, event);
    // A null element is passed on to the slots and not filtered out, so slots of the mouse signals
    // have to expect it.
    Element::SignalReleased(nullptr, event);
    EXPECT_EQ(signals.Take(), (SignalCounts{.hover = 1, .pressed = 1, .released = 1}));
    EXPECT_EQ(seenX, 3);
    EXPECT_EQ(signals.mouseElements, (std::vector<Element*>{e, e, nullptr}));
}

TEST_F(ElementState, CollectStatusesKeepsShownAndRecolouredElementsOnly) {
    Element* plain = Element::CreateCustom("Plain");
    // Matches the table colour to the element's colour, which would otherwise differ from the
    // start. With both sides hidden as well, nothing is left to report.
    plain->SetTableColor(plain->GetColor());
    Element* left = Element::CreateCustom("Left");
    left->SetTableColor(left->GetColor());
    Element::SetVisible(left, {.left = true});
    Element* recoloured = Element::CreateCustom("Recoloured");
    recoloured->SetTableColor(Color(1, 2, 3, 255));
    Element* hiddenSides = Element::CreateCustom("Right");
    hiddenSides->SetTableColor(hiddenSides->GetColor());
    // Set on the flag alone, so the element is not on the shown list. Its status is still
    // expected, so collecting has to go by the flags.
    hiddenSides->shownRight = true;

    std::vector<ElementStatus> statuses;
    Element::CollectStatuses(statuses);
    // Searches by uid because the registry also holds elements of other tests, and some of those
    // may be reported too. Null means that the element has no status.
    auto statusOf = [&](Element* e) -> const ElementStatus* {
        auto found = std::find_if(statuses.begin(), statuses.end(),
                                  [&](const ElementStatus& s) { return s.ElementUID == e->GetUid(); });
        return found == statuses.end() ? nullptr : &*found;
    };
    EXPECT_EQ(statusOf(plain), nullptr);
    ASSERT_NE(statusOf(left), nullptr);
    EXPECT_EQ(*statusOf(left), (ElementStatus{left->GetUid(), true, false, left->GetColor()}));
    ASSERT_NE(statusOf(recoloured), nullptr);
    // The status carries the element's present colour, here the magenta default, and not the table
    // colour 1, 2, 3 it is compared with.
    EXPECT_EQ(*statusOf(recoloured), (ElementStatus{recoloured->GetUid(), false, false, Color(255, 0, 255, 255)}));
    ASSERT_NE(statusOf(hiddenSides), nullptr);
    EXPECT_EQ(*statusOf(hiddenSides), (ElementStatus{hiddenSides->GetUid(), false, true, hiddenSides->GetColor()}));
    // Collecting raises no signal, and neither did the SetVisible above, which did not ask for
    // one.
    EXPECT_EQ(signals.Take(), SignalCounts{});
}

struct ApplyCase {
    const char* name;
    // Decides whether the hiding at the start of ApplyStatuses finds a listed element and so
    // raises a signal of its own.
    bool somethingShownBefore;
    SignalCounts expected;
};

class ApplyStatusCases : public ElementState, public testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyStatusCases, HideFirstSkipUnknownUidsAndEmitOnceMore) {
    Element* before = Element::CreateCustom("Before");
    if (GetParam().somethingShownBefore) Element::SetVisible(before, {.left = true, .right = true});
    Element* a = Element::CreateCustom("A");
    Element* b = Element::CreateCustom("B");
    const std::int32_t unknown = 987654321;
    ASSERT_EQ(Element::Find(unknown), nullptr);
    (void)signals.Take();

    // One uid appears twice and one belongs to no element, to show that the order counts and that
    // unknown uids are passed over.
    Element::ApplyStatuses({{a->GetUid(), true, false, Color(10, 20, 30, 255)},
                            {unknown, true, true, Color(1, 1, 1, 255)},
                            {b->GetUid(), true, true, Color(40, 50, 60, 255)},
                            {a->GetUid(), false, true, Color(70, 80, 90, 255)}});
    // With an element shown before there are two signals, one from hiding it and one after all
    // statuses are applied; otherwise just the second. Four statuses do not mean four signals.
    EXPECT_EQ(signals.Take(), GetParam().expected);
    // The unknown uid is skipped and not created on the way.
    EXPECT_EQ(Element::Find(unknown), nullptr);
    EXPECT_FALSE(before->shownLeft || before->shownRight);
    // The last status of a uid wins its sides and colour.
    EXPECT_FALSE(a->shownLeft);
    // A status sets both sides: a was shown left by the first entry, and the last one turns that
    // off while turning the right side on.
    EXPECT_TRUE(a->shownRight);
    EXPECT_EQ(a->GetColor(), Color(70, 80, 90, 255));
    EXPECT_TRUE(b->shownLeft && b->shownRight);
    EXPECT_EQ(b->GetColor(), Color(40, 50, 60, 255));
    // Shown twice, listed once, sorted.
    EXPECT_EQ(Element::GetShownList(), Sorted({a, b}));
}

// The names say what the state held before the call: 1 + 1 signals after a shown element, 0 + 1
// with nothing shown.
INSTANTIATE_TEST_SUITE_P(Lists, ApplyStatusCases,
                         testing::Values(ApplyCase{"AfterAShownElement", true, Visibility(2)},
                                         ApplyCase{"WithNothingShown", false, Visibility(1)}),
                         [](const testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace
