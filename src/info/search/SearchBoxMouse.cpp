// The search box's mouse handlers, on the mouse input thread. They change
// the list under the results lock and call the elements and the document
// only after letting it go.
#include <cmath>

#include "info/search/SearchBox.h"
#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"

bool SearchBox::HitTest(const MouseEventArgs& e) {
    if (TextBox::HitTest(e)) return true;
    std::lock_guard guard(resultsLock_);
    return !results_.empty();
}

bool SearchBox::IsExpanded() {
    std::lock_guard guard(resultsLock_);
    return !results_.empty() && selectedIndex_ >= 0;
}

bool SearchBox::HitTestList(const MouseEventArgs& e) {
    if (TextBox::HitTest(e)) return true;
    const double panelTop = top + height;
    std::lock_guard guard(resultsLock_);
    return panelTop <= e.y && e.y <= panelTop + listHeight_ && left <= e.x && e.x <= left + listWidth_;
}

std::int32_t SearchBox::RowAt(const MouseEventArgs& e) const {
    const int lineHeight = font ? font->GetLineHeight() : 0;
    if (lineHeight <= 0) return -1;
    return std::int32_t(std::floor((e.y - top) / lineHeight)) - 1;
}

void SearchBox::OnMouseMove(MouseEventArgs& e) {
    if (!HitTestList(e) || e.consumed) {
        platform::SetMouseCursor(0);
        return;
    }
    TextBox::OnMouseMove(e);
    Element* hovered = nullptr;
    {
        std::lock_guard guard(resultsLock_);
        if (!results_.empty() && left <= e.x && e.x <= left + width) selectedIndex_ = RowAt(e);
        if (IsValidRow(selectedIndex_, results_.size())) hovered = results_[std::size_t(selectedIndex_)];
    }
    if (hovered) {
        Element::ClearHighlights(true);
        Element::Highlight(hovered, false, true);
    }
    e.consumed = true;
}

void SearchBox::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed) return;
    if (Control::HitTest(e)) {
        TextBox::OnLeftClick(e);
        if (!e.consumed) {
            EmptyList();
            ClearFocus();
        }
        return;
    }
    if (!HitTestList(e)) {
        // The click reached the box only because the open list takes every
        // event: it closes the list as Escape does and goes on unconsumed.
        OnKey(27);
        return;
    }
    Focus();
    const std::int32_t row = RowAt(e);
    if (e.shiftKey) {
        Element* element = nullptr;
        {
            std::lock_guard guard(resultsLock_);
            if (IsValidRow(row, results_.size())) element = results_[std::size_t(row)];
        }
        if (element) {
            const bool hiddenBoth = !element->shownLeft && !element->shownRight;
            Element::SetVisible(element, {hiddenBoth, hiddenBoth, true});
        }
    } else {
        // The row is chosen in the same hold of the lock that finds it: the
        // main thread may make a new list in between.
        Element* element = nullptr;
        {
            std::lock_guard guard(resultsLock_);
            element = ChooseRowLocked(row);
        }
        if (element) {
            ShowChoice(element);
            Submit();
        }
    }
    e.consumed = true;
}

void SearchBox::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    EmptyList();
    ClearFocus();
    e.consumed = true;
}

void SearchBox::OnRightDrag(MouseEventArgs& e) { OnRightClick(e); }
