// The drop-down box's entries, selections and mouse handling. The mouse
// handlers run on the mouse input thread: nothing here calls GL.
#include "gui/widgets/DropDownBox.h"

#include <algorithm>
#include <cmath>

#include "gl/textures/TextureManager.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/root/HeadControl.h"

namespace {

// 0 without a font; RowAt() then finds no row, which also avoids a division by zero.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

}  // namespace

DropDownBox::DropDownBox(String name, int topValue, int leftValue, int widthValue)
    : Control(std::move(name), topValue, leftValue, widthValue, LineHeight()),
      background_(TextureManager::Instance().GetResource(BackgroundPicture)),
      arrow_(TextureManager::Instance().GetResource(ArrowPicture)) {}

// Clear() also closes the list, which calls ClearOpenList() with `this`. GetShared() is used only
// for opening, since a shared pointer can no longer be had in a destructor.
DropDownBox::~DropDownBox() { Clear(); }

// Called with entryLock_ held, and GetSelectedValue() locks it again, so the lock must be
// recursive. Storing the value here makes a repeated selection of it silent: only a change is
// returned for Fire().
DropDownBox::Announcement DropDownBox::DecideAnnouncement(bool fire) {
    if (!fire) return std::nullopt;
    const String value = GetSelectedValue();
    if (value == currentValue_) return std::nullopt;
    currentValue_ = value;
    return value;
}

// Run after entryLock_ is released, so a slow handler or one waiting on another thread doesn't
// hold up the entries.
void DropDownBox::Fire(const Announcement& announcement) {
    if (announcement) selectionChanged(SharedAs<DropDownBox>(), *announcement);
}

// Takes the first match in list order, so of entries with equal keys the earliest is chosen; -1
// when there is none.
int DropDownBox::FindEntry(String DropDownItem::*field, const String& key) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const DropDownItem& item) { return item.*field == key; });
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

void DropDownBox::Clear() {
    std::lock_guard lock(entryLock_);
    currentValue_.clear();
    entries_.clear();
    selected_ = -1;
    hovered_ = -1;
    SetExpanded(false);
}

void DropDownBox::SetExpanded(bool open) {
    if (!open) {
        expanded_ = false;
        HeadControl::ClearOpenList(this);
        return;
    }
    // Below unless the window lacks the room there and has more above.
    const int list = int(entries_.size()) * LineHeight();
    const int below = roomBelow_, above = roomAbove_;
    // A 160 pixel list with 100 below and 300 above opens upward; with only 80 above it opens
    // downward, though it doesn't fit.
    upward_ = list > below && above > below;
    listHeight_ = list;
    expanded_ = true;
    // The drawing callback itself doesn't keep the box alive, and it does nothing once the box is
    // gone.
    HeadControl::SetOpenList(GetShared(), [weak = std::weak_ptr<Control>(GetShared())] {
        if (const auto box = std::dynamic_pointer_cast<DropDownBox>(weak.lock())) box->DrawOpenList();
    });
}

void DropDownBox::AddItem(DropDownItem item) {
    if (item.text.empty()) return;
    std::lock_guard lock(entryLock_);
    entries_.push_back(std::move(item));
}

void DropDownBox::AddText(String text) {
    AddItem(DropDownItem{text, text, String(), false});
}

void DropDownBox::AddUniqueItem(DropDownItem item) {
    if (item.text.empty()) return;
    std::lock_guard lock(entryLock_);
    // Looked up and added under one lock, so two threads can't both add the same text.
    if (FindEntry(&DropDownItem::text, item.text) >= 0) return;
    entries_.push_back(std::move(item));
}

String DropDownBox::GetSelectedText() {
    std::lock_guard lock(entryLock_);
    if (selected_ < 0 || selected_ >= int(entries_.size())) return String();
    return entries_[selected_].text;
}

String DropDownBox::GetSelectedValue() {
    std::lock_guard lock(entryLock_);
    if (selected_ < 0 || selected_ >= int(entries_.size())) return String();
    return entries_[selected_].value;
}

int DropDownBox::GetCount() {
    std::lock_guard lock(entryLock_);
    return int(entries_.size());
}

void DropDownBox::SelectFirst(bool fire) {
    Announcement announcement;
    {
        std::lock_guard lock(entryLock_);
        if (entries_.empty()) return;
        selected_ = 0;
        announcement = DecideAnnouncement(fire);
    }
    Fire(announcement);
}

void DropDownBox::SelectText(const String& text, bool fire) {
    Announcement announcement;
    {
        std::lock_guard lock(entryLock_);
        // A miss clears the selection and announces nothing; currentValue_ keeps the last
        // announced value.
        selected_ = FindEntry(&DropDownItem::text, text);
        if (selected_ >= 0) announcement = DecideAnnouncement(fire);
    }
    Fire(announcement);
}

void DropDownBox::SelectValue(const String& value, bool fire) {
    Announcement announcement;
    {
        std::lock_guard lock(entryLock_);
        selected_ = FindEntry(&DropDownItem::value, value);
        if (selected_ >= 0) announcement = DecideAnnouncement(fire);
    }
    Fire(announcement);
}

void DropDownBox::SelectValueIfPresent(const String& value, bool fire) {
    Announcement announcement;
    {
        std::lock_guard lock(entryLock_);
        const int found = FindEntry(&DropDownItem::value, value);
        if (found >= 0) selected_ = found;
        // Runs on a miss too, so with fire it can announce a selection that was made silently
        // before.
        announcement = DecideAnnouncement(fire);
    }
    Fire(announcement);
}

void DropDownBox::FitWidth() {
    if (!DefaultFont) return;
    std::lock_guard lock(entryLock_);
    int widest = 0;
    for (const DropDownItem& item : entries_) widest = std::max(widest, DefaultFont->GetTextWidth(item.text));
    SetWidth(widest + 4);
}

void DropDownBox::SortBy(String DropDownItem::*field) {
    std::lock_guard lock(entryLock_);
    if (entries_.size() < 2) return;
    // Compared in lower case, so "apple" comes before "Banana". std::sort isn't stable: entries
    // with equal keys may end up in either order.
    std::sort(entries_.begin(), entries_.end(), [field](const DropDownItem& a, const DropDownItem& b) {
        return (a.*field).ToLower() < (b.*field).ToLower();
    });
}

void DropDownBox::SortByText() { SortBy(&DropDownItem::text); }

void DropDownBox::SortByValue() { SortBy(&DropDownItem::value); }

bool DropDownBox::HitTest(const MouseEventArgs& e) {
    if (disabled) return false;
    // The open list keeps every click that reaches the box, so a click
    // anywhere closes it.
    if (expanded_) return true;
    return Control::HitTest(e);
}

bool DropDownBox::IsExpanded() { return expanded_; }

void DropDownBox::SetBounds(int topValue, int leftValue, int widthValue, int) {
    SetPosition(topValue, leftValue);
    SetWidth(widthValue);
}

void DropDownBox::OnUpdate() {
    const int lineHeight = LineHeight();
    std::lock_guard lock(entryLock_);
    listHeight_ = int(entries_.size()) * lineHeight;
}

// Only a list opened downward adds to the height; an upward one lies above top. Three rows of 16
// under a 16 pixel box give 64.
int DropDownBox::GetHeight() { return expanded_ && !upward_ ? height + listHeight_ : int(height); }

// Needs entryLock_ held by the caller, as it reads entries_.
int DropDownBox::RowAt(double y) const {
    const int lineHeight = LineHeight();
    if (lineHeight <= 0) return -1;
    const int count = int(entries_.size());
    if (upward_) {
        // The list's rows end at the box's top edge.
        const double listTop = double(top) - double(count) * lineHeight;
        if (y < listTop || y >= double(top)) return -1;
        // With top 200 and three 16 pixel rows the list starts at 152, so y 170 gives 18 / 16 and
        // row 1.
        const int row = int(std::floor((y - listTop) / lineHeight));
        return row >= 0 && row < count ? row : -1;
    }
    // The box's own line is row −1; the list's rows follow under it.
    const int row = int(std::trunc((y - top) / lineHeight)) - 1;
    // With top 100 and 16 pixel lines, y 135 gives 2 - 1 = row 1, and y 110 gives 0 - 1, the box's
    // own line.
    return row >= 0 && row < count ? row : -1;
}

bool DropDownBox::Reaches(const MouseEventArgs& e) {
    if (disabled || e.consumed) return false;
    return IsMouseOver() || HitTest(e);
}

void DropDownBox::OnMouseMove(MouseEventArgs& e) {
    if (!Reaches(e)) return;
    {
        std::lock_guard lock(entryLock_);
        if (!entries_.empty() && expanded_) hovered_ = RowAt(e.y);
    }
    e.consumed = true;
}

void DropDownBox::OnLeftClick(MouseEventArgs& e) {
    if (!Reaches(e)) return;
    Control::SetFocused(nullptr);
    Announcement closing;
    {
        std::lock_guard lock(entryLock_);
        // Kept because SetExpanded() changes expanded_ before the test for a close further down.
        const bool wasOpen = expanded_;
        hovered_ = -1;
        if (!entries_.empty()) {
            if (wasOpen) {
                // A click off the rows gives -1, so the list closes with nothing selected unless
                // it has a single entry.
                selected_ = RowAt(e.y);
                SetExpanded(false);
            } else {
                SetExpanded(true);
                // Opening drops the selection, though the value last announced stays in
                // currentValue_.
                selected_ = -1;
            }
        }
        // A single entry is the only possible choice.
        if (!expanded_ && entries_.size() == 1 && selected_ < 0) selected_ = 0;
        // Closing by click always reports, also an empty or unchanged value,
        // and leaves the current value alone.
        if (wasOpen && !expanded_) closing = GetSelectedValue();
    }
    e.consumed = true;
    Fire(closing);
}

void DropDownBox::OnLeftDrag(MouseEventArgs& e) {
    // Only the event in which the button goes up counts; drags with it held do nothing.
    if (e.leftChanged && !e.leftButton) OnLeftClick(e);
}
