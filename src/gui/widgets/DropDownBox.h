#pragma once
// A one-line box showing the chosen entry of a list. A click opens the list
// below the box (above it when the window has not room for it below and
// more above), the next click (or the release that ends a drag) picks the
// row under the pointer and closes it. Each entry has a shown text, the
// value the selection signal reports and an optional tooltip. The open list
// overflows the box's ancestors as a menu does (HeadControl::SetOpenList):
// a scrolling list or a small row around the box neither clips it nor takes
// its clicks.
//
// Threads: the entries, the selected index and the current value are
// guarded by the entry lock, which drawing takes on the main thread and the
// operations below take on their caller's thread. Clicks run on the mouse
// input thread and fire the signal there; programmatic selections fire on
// their caller's thread. Every selection decides under the entry lock and
// fires after releasing it: a slot may re-lay out (DrawLock) while the main
// thread holds DrawLock and waits for the entry lock to draw the box, so
// firing under the lock would deadlock. Lock order: DrawLock, entry lock.
// As a consequence two threads selecting at once may see their signals in
// either order; the current value follows the last decision.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"

struct DropDownItem {
    String text;     // shown in the box and the list
    String value;    // reported by the selection signal
    String tooltip;  // empty: none
    bool flag = false;  // false for entries added by text; the box never reads it
};

class DropDownBox : public Control {
public:
    using SelectionSignal = boost::signals2::signal<void(std::shared_ptr<DropDownBox>, String)>;

    static constexpr int BackgroundPicture = 132;
    static constexpr int ArrowPicture = 125;

    // One line of DefaultFont high.
    DropDownBox(String name, int topValue, int leftValue, int widthValue);
    ~DropDownBox() override;

    bool HitTest(const MouseEventArgs& e) override;
    bool IsExpanded() override;
    // Top, left and width; the height stays one line.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnUpdate() override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    // The box and, while open, the list under it.
    int GetHeight() override;

    // Forgets the entries, the selection and the current value; closes the list.
    void Clear();
    // Entries with an empty text are ignored.
    void AddItem(DropDownItem item);
    void AddText(String text);
    // Also ignored when an entry with the same text exists.
    void AddUniqueItem(DropDownItem item);
    // Empty when no entry is selected.
    String GetSelectedText();
    String GetSelectedValue();
    int GetCount();
    // The selections below announce (with fire set) only a value that
    // differs from the last announced one.
    void SelectFirst(bool fire);
    // No entry stays selected when none has the text.
    void SelectText(const String& text, bool fire);
    void SelectValue(const String& value, bool fire);
    // The old selection stays when no entry has the value.
    void SelectValueIfPresent(const String& value, bool fire);
    // Width of the widest entry text plus 4.
    void FitWidth();
    // Ascending by the lower-case text (value); not stable, and the selected
    // index is kept, so it may point at another entry afterwards.
    void SortByText();
    void SortByValue();

    // The list row under the pointer while the list is open, −1 for none.
    int GetHoveredIndex() const { return hovered_; }
    // Whether the open list lies above the box.
    bool OpensUpward() const { return upward_; }

    SelectionSignal selectionChanged;

private:
    using Announcement = std::optional<String>;

    // Entry lock held: the value to fire when the selection differs from the
    // current value (which takes it); nothing without fire.
    Announcement DecideAnnouncement(bool fire);
    // Without the entry lock.
    void Fire(const Announcement& announcement);
    // Entry lock held: the first entry whose field equals the key, or −1.
    int FindEntry(String DropDownItem::*field, const String& key) const;
    void SortBy(String DropDownItem::*field);
    // The list row at a parent-frame y, −1 outside the entries.
    int RowAt(double y) const;
    bool Reaches(const MouseEventArgs& e);
    void DrawList(int lineHeight);
    void DrawHoveredTooltip(int lineHeight);
    // The open list over the whole tree, where the box was last drawn.
    void DrawOpenList();
    // Main thread, in the box's own frame: the frame's matrix and the room
    // around the box.
    void RememberDrawnFrame(int h);
    // Entry lock held: opens or closes the list, and hands it to the root.
    void SetExpanded(bool open);

    std::atomic<int> listHeight_{0};
    std::recursive_mutex entryLock_;
    String currentValue_;
    std::vector<DropDownItem> entries_;
    int selected_ = -1;
    std::atomic<int> hovered_{-1};
    std::atomic<bool> expanded_{false};
    std::atomic<bool> upward_{false};
    // The room in GUI units between the box and the window's lower and upper
    // edges where it was last drawn, and the model-view matrix of its frame
    // then (main thread only).
    std::atomic<int> roomBelow_{1 << 20};
    std::atomic<int> roomAbove_{0};
    std::array<double, 16> drawnFrame_{};
    bool drawn_ = false;
    std::unique_ptr<TextureHandle> background_;
    std::unique_ptr<TextureHandle> arrow_;
};
