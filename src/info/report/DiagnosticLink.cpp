/*
 * Drives a row made of a check box and a label for one structure. The label passes its mouse
 * events to the row, whose handlers change the shared highlighting, the cursor or the structure's
 * visibility, or call hooks that may be unset. Initialize has to run once the row is held by a
 * shared pointer; before that there is no check box and the row gives no report text. A check box
 * change goes to the report form, which composes the whole text again.
 */
#include "info/report/DiagnosticLink.h"

#include "anatomy/scene/DataSynk.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "info/report/DiagnosticForm.h"
#include "info/report/ReportSlots.h"
#include "info/shared/InfoSlots.h"
#include "info/shared/StructureLabelColour.h"
#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"

DiagnosticLink::LinkLabel::LinkLabel(String text, int widthValue, Element* elementValue)
    : Label("LabelLink", 0, 0, widthValue, std::move(text), Label::AlignLeft), element(elementValue) {}

// Worked out at each draw, so a change in the structure's state shows at the next repaint without
// any notification to the label.
Color DiagnosticLink::LinkLabel::LabelColour() { return StructureLabelColour(element, IsMouseOver()); }

void DiagnosticLink::LinkLabel::OnDraw() { DrawText(LabelColour()); }

// This and the handlers below pass the event on through a weak reference, since the row owns the
// label; with the row gone they do nothing.
void DiagnosticLink::LinkLabel::OnMouseEnter() {
    if (const auto r = row.lock()) r->OnMouseEnter();
}
void DiagnosticLink::LinkLabel::OnMouseLeave() {
    if (const auto r = row.lock()) r->OnMouseLeave();
}
void DiagnosticLink::LinkLabel::OnMouseMove(MouseEventArgs& e) {
    if (const auto r = row.lock()) r->OnMouseMove(e);
}
void DiagnosticLink::LinkLabel::OnLeftClick(MouseEventArgs& e) {
    if (const auto r = row.lock()) r->OnLeftClick(e);
}
void DiagnosticLink::LinkLabel::OnRightClick(MouseEventArgs& e) {
    if (const auto r = row.lock()) r->OnRightClick(e);
}

// Members are initialized in the order the class declares them, so clipboardText is trimmed from
// the text before text_ moves it away. Declaring text_ first would trim a moved-from string.
DiagnosticLink::DiagnosticLink(String text, Element* elementValue)
    : Panel("DiagnosticLink", 0, 0, 0, 0), element(elementValue), clipboardText(text.Trim()), text_(std::move(text)) {
    margin = 0;
    drawBorder = false;
    drawBackground = false;
    clip = false;
}

DiagnosticLink::~DiagnosticLink() = default;

void DiagnosticLink::Initialize() {
    const std::weak_ptr<DiagnosticLink> weak = SharedAs<DiagnosticLink>();
    // The box's own state is the entry's enabled flag; a new entry is in.
    checkBox = std::make_shared<CheckBox>("Enabled", 0, 0, nullptr, false, true);
    // Set before the handler is connected, so building a row cannot reach OnEnabledChanged and
    // copy the report while its rows are still being made.
    SetCheckBoxSilently(checkBox, true);
    checkBox->changed.connect([weak](std::shared_ptr<CheckBox>, bool) {
        if (const auto row = weak.lock()) row->OnEnabledChanged();
    });
    // The trailing blank is part of the measured string, so the label's width allows for it.
    const String shown = text_ + " ";
    const int labelWidth = (DefaultFont ? DefaultFont->GetTextWidth(shown) : 0) + 20;
    label = std::make_shared<LinkLabel>(shown, labelWidth, element);
    label->row = weak;

    auto layout = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {DoubleSpacer, ControlPtr(checkBox), QuadSpacer, ControlPtr(label)})
        layout->AddChild(item);
    SetContent(layout);
    Relayout();
}

void DiagnosticLink::OnMouseEnter() {
    Element::ClearHighlights(true);
    Element::Highlight(element, false, true);
}

void DiagnosticLink::OnMouseLeave() { Element::ClearHighlights(true); }

void DiagnosticLink::OnMouseMove(MouseEventArgs& e) {
    // When there is no structure or no data the event stays unconsumed and the cursor is left as
    // it is.
    if (e.consumed || !element || !TheDataSynk.Get()) return;
    Element::ClearHighlights(true);
    Element::Highlight(element, false, true);
    platform::SetMouseCursor(HelpCursor);
    e.consumed = true;
}

void DiagnosticLink::SetBounds(int topValue, int leftValue, int widthValue, int) {
    // The panel takes at least its content's preferred height.
    Panel::SetBounds(topValue, leftValue, widthValue, 0);
}

void DiagnosticLink::OnLeftClick(MouseEventArgs& e) {
    if (!HasInfoDocument() || !element || !TheDataSynk.Get()) return;
    Element::ClearHighlights(true);
    Element::Highlight(element, true, true);
    if (e.shiftKey) {
        // Both sides get the same new state. With the left shown and the right hidden, show is
        // false and both are hidden; the structure is shown when neither side was.
        const bool show = !(element->shownLeft || element->shownRight);
        Element::SetVisible(element, {.left = show, .right = show, .emit = true});
    } else if (const auto select = GetInfoHooks().setSelectedElement) {
        // The hook is given the uid, not the pointer. When it is unset, a plain click still
        // highlights the structure and is consumed.
        select(element->GetUid());
    }
    e.consumed = true;
}

void DiagnosticLink::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    // Either the hook or the menu it returns may be null; the click is consumed all the same.
    if (const auto make = GetReportHooks().makeStructureMenu)
        if (const std::shared_ptr<Menu> menu = make(element)) menu->Show(true);
    e.consumed = true;
}

String DiagnosticLink::GetClipboardText() {
    if (!checkBox || !checkBox->IsChecked()) return String();
    return "\t" + clipboardText + "\r\n";
}

// The form gathers the text of its clipboard rows, this one included, so the new state is read
// back through GetClipboardText. With no report form set, nothing is copied.
void DiagnosticLink::OnEnabledChanged() {
    if (const std::shared_ptr<DiagnosticForm> form = GetDiagnosticForm()) form->CopyReportToClipboard();
}
