// The process-wide element lists: shown, highlighted and selected elements,
// with their signals.
#include <mutex>
#include <utility>

#include "foundation/time/Clock.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"
#include "volume/elements/ElementSignals.h"

namespace {

// One signal per type and tag, made on first use from any thread: the tag
// keeps signals of the same type apart. Never destroyed: groups and
// elements that live in other process-wide objects (the scene controller's
// body area) emit them from their destructors at exit, after every
// function-local static made later than that object is gone.
template <class Signal, int Tag>
Signal& TaggedSignal() {
    // The language runs this initialiser once even when several threads arrive together, so no
    // lock is needed here.
    static Signal* const signal = new Signal();
    return *signal;
}

using PlainSignal = boost::signals2::signal<void()>;

// Highlight, HighlightMany and ClearHighlights call this before their early returns, so even a
// call that changes nothing moves the time. The field is atomic and needs none of the list locks.
void RecordHighlightTime() { ElementState().highlightTime = MonotonicMilliseconds(); }

}  // namespace

// The tags of these four must stay distinct: two functions with the same type and tag would share
// one signal, and each would run the other's slots.
PlainSignal& ElementVisibilityChanged() { return TaggedSignal<PlainSignal, 0>(); }
PlainSignal& ElementHighlightChanged() { return TaggedSignal<PlainSignal, 1>(); }
PlainSignal& ElementSelectionChanged() { return TaggedSignal<PlainSignal, 2>(); }
PlainSignal& ElementStateChanged() { return TaggedSignal<PlainSignal, 3>(); }
// Tag 0 can be used again because the signal type differs, which makes it another instance of the
// template.
boost::signals2::signal<void(ElementGroup*)>& ElementGroupChanged() {
    return TaggedSignal<boost::signals2::signal<void(ElementGroup*)>, 0>();
}
ElementMouseSignal& ElementHover() { return TaggedSignal<ElementMouseSignal, 0>(); }
ElementMouseSignal& ElementPressed() { return TaggedSignal<ElementMouseSignal, 1>(); }
ElementMouseSignal& ElementReleased() { return TaggedSignal<ElementMouseSignal, 2>(); }

// Returns a copy, so the caller can walk it without the lock while other threads change the list.
// The pointers in it stay valid because elements live as long as the process.
std::vector<Element*> Element::GetShownList() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.shownListLock);
    return state.shownList;
}

std::vector<Element*> Element::GetHighlightList() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.highlightListLock);
    return state.highlightList;
}

String Element::GetHighlightText() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.highlightTextLock);
    return state.highlightText;
}

double Element::GetHighlightTime() { return ElementState().highlightTime; }

std::vector<Element*> Element::GetSelectionList() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.selectionLock);
    return state.selectionList;
}

// A side without a value keeps its state: with left = true and right unset, the element is listed
// and shownRight stays as it was. Showing appends without looking for an earlier entry, so the
// list can hold repeats, and hiding a side takes nothing out of it.
void Element::SetVisible(Element* element, const VisibilityChange& change) {
    if (!element) return;
    if (change.left.value_or(false) || change.right.value_or(false)) {
        ElementProcessState& state = ElementState();
        std::lock_guard guard(state.shownListLock);
        state.shownList.push_back(element);
    }
    if (change.left) element->shownLeft = *change.left;
    if (change.right) element->shownRight = *change.right;
    // Emitted with the list lock released: that mutex is not recursive, so a slot calling
    // GetShownList would otherwise block on its own thread.
    if (change.emit) ElementVisibilityChanged()();
}

void Element::HideAll() {
    ElementProcessState& state = ElementState();
    bool hidden = false;
    {
        std::lock_guard guard(state.shownListLock);
        for (Element* element : state.shownList) {
            element->shownLeft = false;
            element->shownRight = false;
        }
        // Taken before the clear, and true for any listed element, even one whose two sides were
        // already off.
        hidden = !state.shownList.empty();
        state.shownList.clear();
    }
    if (hidden) ElementVisibilityChanged()();
}

// With setText the element's name replaces the highlight text, even when the element is already
// highlighted and nothing else changes.
void Element::Highlight(Element* element, bool setText, bool emit) {
    RecordHighlightTime();
    if (!element) return;
    ElementProcessState& state = ElementState();
    if (setText) {
        // The name is taken before the text lock: no two element locks nest.
        String text = element->GetName();
        std::lock_guard guard(state.highlightTextLock);
        state.highlightText = std::move(text);
    }
    std::lock_guard guard(state.highlightListLock);
    // Checked under the list lock, so highlighting the same element again neither adds a second
    // entry nor emits.
    if (element->highlighted) return;
    state.highlightList.push_back(element);
    element->highlighted = true;
    if (emit) ElementHighlightChanged()();
}

// Null entries are skipped and not numbered: A, null, B gives "1)", a tab and A's name, then "2)",
// a tab and B's name on the next line. The text is built before any list or text lock is taken,
// since GetName is called for each element.
void Element::HighlightMany(const std::vector<Element*>& elements) {
    RecordHighlightTime();
    if (elements.empty()) return;
    ElementProcessState& state = ElementState();
    String lines;
    int number = 0;
    for (Element* element : elements) {
        if (!element) continue;
        ++number;
        if (number > 1) lines += "\n";
        lines += String(number) + ")\t" + element->GetName();
    }
    {
        std::lock_guard guard(state.highlightTextLock);
        // Appends to the text already there, where Highlight replaces it.
        state.highlightText += lines;
        for (Element* element : elements)
            if (element) element->highlighted = true;
    }
    {
        std::lock_guard guard(state.highlightListLock);
        for (Element* element : elements)
            if (element) state.highlightList.push_back(element);
        // Elements may already be listed or come twice in the input. Sorting drops the repeats but
        // leaves the list in address order, not in order of highlighting.
        SortUniqueElements(state.highlightList);
    }
    ElementHighlightChanged()();
}

void Element::ClearHighlightText() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.highlightTextLock);
    state.highlightText.clear();
}

// The text is cleared even when no element is highlighted; the signal needs both a non-empty list
// and emit. The text and list locks are taken one after the other, never nested.
void Element::ClearHighlights(bool emit) {
    RecordHighlightTime();
    ElementProcessState& state = ElementState();
    {
        std::lock_guard guard(state.highlightTextLock);
        state.highlightText.clear();
    }
    bool cleared = false;
    {
        std::lock_guard guard(state.highlightListLock);
        for (Element* element : state.highlightList) element->highlighted = false;
        cleared = !state.highlightList.empty();
        state.highlightList.clear();
    }
    if (cleared && emit) ElementHighlightChanged()();
}

// Emits on every call, even when the input is empty or already selected, while ClearSelection
// emits only if it removed something. Both emit after releasing the lock, which is not recursive,
// so slots may call GetSelectionList.
void Element::AddToSelection(const std::vector<Element*>& elements) {
    ElementProcessState& state = ElementState();
    {
        std::lock_guard guard(state.selectionLock);
        for (Element* element : elements)
            if (element) state.selectionList.push_back(element);
        SortUniqueElements(state.selectionList);
    }
    ElementSelectionChanged()();
}

void Element::ClearSelection() {
    ElementProcessState& state = ElementState();
    bool cleared = false;
    {
        std::lock_guard guard(state.selectionLock);
        cleared = !state.selectionList.empty();
        state.selectionList.clear();
    }
    if (cleared) ElementSelectionChanged()();
}

// The signals take the event first and the element second, the reverse of these functions. The
// event goes by reference, so slots share the caller's object.
void Element::SignalHover(Element* element, MouseEventArgs& event) { ElementHover()(event, element); }
void Element::SignalPressed(Element* element, MouseEventArgs& event) { ElementPressed()(event, element); }
void Element::SignalReleased(Element* element, MouseEventArgs& event) { ElementReleased()(event, element); }
