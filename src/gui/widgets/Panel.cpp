#include "gui/widgets/Panel.h"

#include <algorithm>

#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/Menu.h"

Panel::Panel(String panelName, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(panelName), topValue, leftValue, widthValue, heightValue) {
    drawBorder = true;
    borderColor = DefaultPanelBorder;
}

Panel::~Panel() = default;

void Panel::SetContent(const ControlPtr& c) {
    if (content)
        content->ClearChildren();
    else
        content = std::make_shared<VerticalLayout>();
    if (c) content->AddChild(c->SharedFromThis());
    // A derived class sets its content while it is being made, before any
    // shared pointer owns it; the layout only adds its children to the panel
    // and keeps no pointer to it, so a non-owning one serves then.
    ControlPtr self = weak_from_this().lock();
    if (!self) self = ControlPtr(ControlPtr(), this);
    content->AddToParent(self);
    Relayout();
}

bool Panel::HitTest(const MouseEventArgs& e) { return Control::HitTest(e) || ChildHitTest(e); }

void Panel::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (!content) {
        Control::SetBounds(topValue, leftValue, widthValue, heightValue);
        return;
    }
    const int p = margin;
    const int w = std::max(content->GetWidth() + 2 * p, widthValue);
    const int h = std::max(content->GetHeight() + 2 * p, heightValue);
    Control::SetBounds(topValue, leftValue, w, h);
    content->SetBounds(p, p, w - 2 * p, h - 2 * p);
    // A content that took more than it was offered widens the panel.
    if (content->width + 2 * p > width) Control::SetWidth(content->width + 2 * p);
    if (content->height + 2 * p > height) Control::SetHeight(content->height + 2 * p);
}

void Panel::SetRowBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (!content) {
        Panel::SetBounds(topValue, leftValue, widthValue, heightValue);
        return;
    }
    const int p = margin;
    const int rowHeight = content->GetHeight();
    Control::SetBounds(topValue, leftValue, widthValue, rowHeight + 2 * p);
    content->SetBounds(p, p, std::max(0, widthValue - 2 * p), rowHeight);
}

int Panel::GetWidth() { return content ? content->GetWidth() : int(width); }

int Panel::GetHeight() { return content ? content->GetHeight() : int(height); }

void Panel::OnRightClick(MouseEventArgs& e) {
    if (!e.consumed && contextMenu) contextMenu->Show(true);
}

void Panel::OnLeftDrag(MouseEventArgs& e) {
    if (!e.leftButton && e.leftChanged) OnLeftClick(e);
}
