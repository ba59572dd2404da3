#pragma once
// The tool bar's search box: a one-line text box that lists the structures
// whose search names match the text while the user types (a drop-down list
// directly under the box), and runs a full search of the element search
// index on a thread of its own when the user submits a text with no
// structure chosen. The list's rows highlight their structure on hover,
// open its page on a click, and show or hide it on Shift+click.
//
// Threads: OnUpdate (and so the list's recomputation), OnDraw and OnKey run
// on the main thread; the mouse handlers, ChooseSelected and a Submit after
// a click on the mouse input thread; the full search on a detached thread
// ("SearchBox::Submit"), which gets the text Submit read and posts its page
// to the render task queue. The result list, the selected row and the
// chosen uid change together under the box's results lock, which is taken
// after DrawLock and the text box's edit lock and never held while another
// control, the document or an element signal is called.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/widgets/TextBox.h"
#include "info/search/SearchMatching.h"

class Element;

class SearchBox : public TextBox {
public:
    using SubmittedSignal = boost::signals2::signal<void(std::shared_ptr<SearchBox>, String)>;

    // A full search needs at least this many characters.
    static constexpr int MinimumSearchLength = 3;
    // The result list's reserved room.
    static constexpr std::size_t ResultCapacity = 16384;
    // The text's offset inside the box and the panel's inner margin.
    static constexpr int TextTopOffset = 4;
    static constexpr int PanelMargin = 4;

    // One line high; logs "SEARCH BOX !!!".
    SearchBox(String name, int top, int left, int width);
    ~SearchBox() override;

    void OnUpdate() override;
    void OnDraw() override;
    bool OnKey(int key) override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    // A right drag acts as a right click.
    void OnRightDrag(MouseEventArgs& e) override;
    // The box, or anywhere while the list is open: an open list takes every
    // mouse event.
    bool HitTest(const MouseEventArgs& e) override;
    // True while the list is open and a row is selected.
    bool IsExpanded() override;
    // The box or the list's panel (bounds inclusive).
    virtual bool HitTestList(const MouseEventArgs& e);

    // Recomputes the list from the current text.
    void UpdateResults();
    // Opens the chosen structure, or starts a full search of the text when
    // none is chosen and the text is long enough; then empties the list.
    void Submit();
    // Empty text, no chosen structure, no list; takes the keyboard focus.
    void Reset();
    // The selected row's structure becomes the chosen one, its trimmed name
    // the text and the only highlight; the list closes.
    void ChooseSelected();
    SubmittedSignal& Submitted();

    // The body of the search thread for the text read at submission.
    void RunSearch(const String& text);
    // The full search of the index for the text (as typed and lower-cased)
    // and its page (or, for one absolute match, that structure's page).
    void ShowResultsPage(const String& text, const String& lowerText);

    // Copies under the results lock, for drawing and tests.
    std::vector<Element*> GetResults();
    std::int32_t GetSelectedIndex();
    void SetSelectedIndex(std::int32_t index);
    std::int32_t GetChosenUid();
    int GetListWidth();
    int GetListHeight();
    String GetLastText();

    // Visible rows: the GUI height in lines less 5, at least 0.
    static int VisibleRows();
    // Whether a full search runs now (the program's one busy flag).
    static bool IsSearchRunning();
    // Called on the search thread once the progress form shows, before the
    // search; tests hold a search with it. Empty: nothing.
    static void SetSearchStartedHook(std::function<void()> hook);

private:
    // The row of a point of the parent's frame; the box itself is row -1.
    std::int32_t RowAt(const MouseEventArgs& e) const;
    // Selects and chooses the row when it is valid and closes the list; the
    // caller holds resultsLock_. Null for an invalid row.
    Element* ChooseRowLocked(std::int32_t row);
    // The chosen structure's name in the box and its highlight, without
    // the results lock (SetText takes DrawLock). Null: nothing.
    void ShowChoice(Element* element);
    // A row of the list that is drawn: below the count and the visible rows.
    bool IsValidRow(std::int32_t row, std::size_t count) const;
    // Closes the list; the caller holds resultsLock_. Counts the closings,
    // so that a list made from an older text is not stored over one.
    void EmptyListLocked();
    void EmptyList();
    // The drop-down panel under the box, from a copy of the list.
    void DrawList();

    SubmittedSignal submitted_;
    std::mutex resultsLock_;
    std::vector<Element*> results_;  // guarded by resultsLock_
    std::int32_t selectedIndex_ = -1;  // guarded by resultsLock_
    std::int32_t chosenUid_ = 0;       // guarded by resultsLock_
    int listWidth_ = 0;                // guarded by resultsLock_
    int listHeight_ = 0;               // guarded by resultsLock_
    String lastText_;                  // guarded by resultsLock_
    std::uint64_t listGeneration_ = 0;  // guarded by resultsLock_
};
