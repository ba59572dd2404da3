/*
 * Keeps a type-ahead list in step with the edited text and turns a submission into a jump to one
 * structure or a full search on another thread. OnUpdate compares the text with lastText_ and
 * rebuilds the list when they differ. Keys and clicks close the list through EmptyListLocked,
 * whose count makes a rebuild begun earlier drop its result. The full search is guarded by one
 * program-wide flag and ends in a page of matches or, for a single absolute match, in that
 * structure being selected.
 */
#include "info/search/SearchBox.h"

#include <atomic>
#include <utility>

#include "foundation/logging/Log.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/progress/ProgressBarForm.h"
#include "info/hypertext/HTMLForm.h"
#include "info/shared/InfoSlots.h"
#include "volume/elements/Element.h"

namespace {

// Lines of the GUI height the list leaves free.
constexpr int FreeLines = 5;

// One full search at a time for the whole program.
std::atomic_flag SearchBusy = ATOMIC_FLAG_INIT;

// Made on first use, so a hook set while other globals are still being constructed finds a live
// mutex.
std::mutex& SearchHookLock() {
    static std::mutex lock;
    return lock;
}
std::function<void()>& SearchStartedHook() {
    static std::function<void()> hook;
    return hook;
}

// Clears the busy flag when the search ends, also by an exception.
struct BusyRelease {
    ~BusyRelease() { SearchBusy.clear(); }
};

}  // namespace

SearchBox::SearchBox(String boxName, int topValue, int leftValue, int widthValue)
    : TextBox(std::move(boxName), topValue, leftValue, widthValue, false) {
    // Clearing and assigning keep this room, so a list of up to ResultCapacity entries never
    // reallocates.
    results_.reserve(ResultCapacity);
    topMargin = TextTopOffset;
    Log("SEARCH BOX !!!");
}

SearchBox::~SearchBox() = default;

SearchBox::SubmittedSignal& SearchBox::Submitted() { return submitted_; }

int SearchBox::VisibleRows() {
    const int lineHeight = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    if (lineHeight <= 0) return 0;
    // With a GUI height of 600 and lines of 20 this gives 600 / 20 - 5 = 25 rows; a height of 80
    // would give -1 and is raised to 0.
    return std::max(GL::ScaledCellHeight.load() / lineHeight - FreeLines, 0);
}

bool SearchBox::IsSearchRunning() {
    // A test that clears what it sets would race with a search starting;
    // reading the flag is enough.
    return SearchBusy.test();
}

void SearchBox::SetSearchStartedHook(std::function<void()> hook) {
    std::lock_guard guard(SearchHookLock());
    SearchStartedHook() = std::move(hook);
}

void SearchBox::OnUpdate() {
    bool open;
    {
        std::lock_guard guard(resultsLock_);
        open = !results_.empty();
    }
    // An open list keeps the keys coming to the box.
    if (open) SetFocused(GetShared());
    TextBox::OnUpdate();

    const String text = GetText();
    String last = GetLastText();
    // The text was just emptied. Clearing both copies of the last text makes the comparison below
    // equal, so no list is built: an empty text is found at position 0 of every name and would
    // list them all.
    if (text.empty() && !last.empty()) {
        {
            std::lock_guard guard(resultsLock_);
            lastText_.clear();
        }
        last.clear();
        Reset();
    }
    if (text != last) {
        {
            std::lock_guard guard(resultsLock_);
            lastText_ = text;
        }
        UpdateResults();
    }
    std::lock_guard guard(resultsLock_);
    // The new list may be shorter than the old one, so a selection past its end is dropped.
    if (selectedIndex_ >= std::int32_t(results_.size())) selectedIndex_ = -1;
}

void SearchBox::UpdateResults() {
    std::uint64_t generation;
    {
        std::lock_guard guard(resultsLock_);
        // Taken before the text is read, so a closing at a later moment of the rebuild shows as a
        // changed count.
        generation = listGeneration_;
    }
    const int rows = VisibleRows();
    const String lowerText = GetText().ToLower();
    std::vector<Element*> list = MatchTypeAhead(*SearchNameTable::Current(), lowerText, rows);
    ListExtent extent;
    if (!list.empty()) {
        const std::shared_ptr<Font> measure = font ? font : DefaultFont;
        extent = MeasureList(list, lowerText, rows, measure ? measure->GetLineHeight() : 0,
                             [&measure](const String& s) { return measure ? measure->GetTextWidth(s) : 0; });
    }
    MergeNeighbours(list);

    std::lock_guard guard(resultsLock_);
    // A click that closed the list (on the mouse input thread) while this
    // list was being made wins: the list it closed stays closed.
    if (generation != listGeneration_) return;
    results_.assign(list.begin(), list.end());
    listWidth_ = extent.width;
    listHeight_ = extent.height;
}

bool SearchBox::OnKey(int key) {
    if (!TextBox::OnKey(key)) return false;
    // Only the low byte decides: 0x10D counts as 13, just as 0x0D does.
    const char low = char(key & 0xFF);
    Log("Key Pressed (" + String(key) + ", '" + String(low) + "')");
    if (low == 13) {
        {
            std::lock_guard guard(resultsLock_);
            // With exactly one row listed, Enter takes its structure, so Submit opens it instead
            // of starting a full search.
            if (results_.size() == 1) chosenUid_ = results_.front()->GetUid();
        }
        Submit();
        // Sent for each Enter that gets here, also when Submit found the text too short, and with
        // the results lock released, so a listener may call the box.
        submitted_(SharedAs<SearchBox>(), GetText());
        return true;
    }
    if (low == 27) {
        {
            std::lock_guard guard(resultsLock_);
            chosenUid_ = 0;
            // This branch leaves lastText_ alone, so the list stays closed until the text changes.
            EmptyListLocked();
        }
        Log("Key Pressed (VK_ESC)");
    }
    return true;
}

void SearchBox::Submit() {
    const String text = GetText();
    const std::int32_t chosen = GetChosenUid();
    if (chosen > 0) {
        const String message = "Enter Key Hit - Navigating to URL";
        LogBegin(message);
        if (const InfoHooks hooks = GetInfoHooks(); hooks.setSelectedElement) hooks.setSelectedElement(chosen);
        {
            std::lock_guard guard(resultsLock_);
            // After a row click the text is the structure's name. Recording it here keeps the next
            // OnUpdate from taking it for typing and opening the list again.
            lastText_ = text;
        }
        LogEnd(message);
    } else {
        // Returns before the list is emptied: for "ab" the drop-down stays open and no search
        // starts.
        if (text.size() < std::size_t(MinimumSearchLength)) return;
        // The search gets the text as it is now: the box may change while
        // the search runs.
        RunAsync("SearchBox::Submit", [self = SharedAs<SearchBox>(), text] { self->RunSearch(text); });
    }
    std::lock_guard guard(resultsLock_);
    EmptyListLocked();
}

void SearchBox::Reset() {
    // Done before the results lock is taken: SetText takes DrawLock, and the lock order puts
    // DrawLock first.
    SetText(String());
    {
        std::lock_guard guard(resultsLock_);
        chosenUid_ = 0;
        EmptyListLocked();
    }
    Focus();
}

void SearchBox::ChooseSelected() {
    Element* element = nullptr;
    {
        std::lock_guard guard(resultsLock_);
        element = ChooseRowLocked(selectedIndex_);
    }
    ShowChoice(element);
}

Element* SearchBox::ChooseRowLocked(std::int32_t row) {
    // An invalid row changes nothing: selection, chosen uid and the open list stay as they are.
    if (!IsValidRow(row, results_.size())) return nullptr;
    // Must be read before EmptyListLocked clears the vector.
    Element* element = results_[std::size_t(row)];
    selectedIndex_ = row;
    chosenUid_ = element->GetUid();
    EmptyListLocked();
    return element;
}

void SearchBox::ShowChoice(Element* element) {
    if (!element) return;
    SetText(element->GetName().Trim());
    Element::ClearHighlights(true);
    Element::Highlight(element, false, true);
}

void SearchBox::RunSearch(const String& text) {
    // A search asked for while another runs is dropped, not queued. The release object is made
    // only after this test, or a refused call would clear the flag of the running search.
    if (SearchBusy.test_and_set()) return;
    const BusyRelease release;
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    // For a width of 1600 the last argument is 800 - 200 = 600, which centres a form 400 wide.
    const std::shared_ptr<ProgressBarForm> form = MakeProgressBarForm("SearchProgressForm", h / 2, w / 2 - w / 4 / 2);
    // Destroyed before the release object declared above it, so the flag is cleared only after
    // this form's lifetime has ended.
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    form->SetMessage("Searching Database...");
    std::function<void()> hook;
    {
        std::lock_guard guard(SearchHookLock());
        // Copied so that the hook runs without the lock; a hook that blocks does not hold up
        // SetSearchStartedHook.
        hook = SearchStartedHook();
    }
    if (hook) hook();
    ShowResultsPage(text, text.ToLower());
}

void SearchBox::ShowResultsPage(const String& text, const String& lowerText) {
    FullSearchMatches matches = ClassifyFullSearch(*SearchNameTable::Current(), lowerText);
    // A single absolute match wins even when there are close or partial ones; no page is made
    // then.
    if (matches.absolute.size() == 1) {
        if (const InfoHooks hooks = GetInfoHooks(); hooks.setSelectedElement)
            hooks.setSelectedElement(matches.absolute.front()->GetUid());
        return;
    }
    SortMatches(matches);
    PostShowText(ResultsPage(text, matches), ResultsHeading(text));
}

std::vector<Element*> SearchBox::GetResults() {
    std::lock_guard guard(resultsLock_);
    return results_;
}

std::int32_t SearchBox::GetSelectedIndex() {
    std::lock_guard guard(resultsLock_);
    return selectedIndex_;
}

void SearchBox::SetSelectedIndex(std::int32_t index) {
    std::lock_guard guard(resultsLock_);
    selectedIndex_ = index;
}

std::int32_t SearchBox::GetChosenUid() {
    std::lock_guard guard(resultsLock_);
    return chosenUid_;
}

int SearchBox::GetListWidth() {
    std::lock_guard guard(resultsLock_);
    return listWidth_;
}

int SearchBox::GetListHeight() {
    std::lock_guard guard(resultsLock_);
    return listHeight_;
}

String SearchBox::GetLastText() {
    std::lock_guard guard(resultsLock_);
    return lastText_;
}

bool SearchBox::IsValidRow(std::int32_t row, std::size_t count) const {
    // The list can hold more entries than are drawn: with 40 results and 25 visible rows, row 30
    // exists but is not valid.
    return row >= 0 && std::size_t(row) < count && row < VisibleRows();
}

void SearchBox::EmptyListLocked() {
    results_.clear();
    // Counts also when the list was already empty, so a closing during a rebuild still stops that
    // rebuild from storing its list.
    ++listGeneration_;
}

void SearchBox::EmptyList() {
    std::lock_guard guard(resultsLock_);
    EmptyListLocked();
}
