/*
 * Builds one list row from two check boxes and a name label, and turns its events into actions on
 * a structure. Box changes go to the statistics form through its slot, while clicks act on the
 * structure itself, the colour form or the document's hooks. The selection box holds no state of
 * its own: every update copies the shared StatisticsSelection into it without signalling.
 * Highlights are shared by all structures, so the handlers clear them before setting this row's.
 */
#include "volumeforms/statistics/HistogramLink.h"

#include <algorithm>

#include "foundation/logging/Log.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"
#include "volumeforms/shared/StructureHooks.h"
#include "volumeforms/statistics/StatisticsState.h"
#include "volumeforms/statistics/VolumeStatisticsForm.h"

namespace {

constexpr int ArrowCursor = 0;

Element* StructureOf(std::int32_t uid) { return uid != 0 ? Element::FindOrCreate(uid) : nullptr; }

bool IsPureWhite(const Color& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

}  // namespace

HistogramLink::ChildLabel::ChildLabel(String labelName, Element* structureValue, String text)
    : Label(std::move(labelName), 0, 0, 0, std::move(text), Label::AlignLeft), structure(structureValue) {}

// Hover and highlight win over everything else, then comes the structure's own colour. White turns
// grey only while the structure is shown on at least one side; a hidden white structure keeps its
// white name.
Color HistogramLink::ChildLabel::CurrentColor() {
    if (IsMouseOver() || (structure && structure->highlighted)) return HoverColor;
    if (!structure) return textColor;
    const Color colour = structure->GetColor();
    if (!structure->shownLeft && !structure->shownRight) return colour;
    // White names would vanish against the lighter rows of the list.
    return IsPureWhite(colour) ? WhiteShownAs : colour;
}

void HistogramLink::ChildLabel::OnDraw() {
    if (structure) DrawText(CurrentColor());
}

void HistogramLink::ChildLabel::OnMouseMove(MouseEventArgs&) { platform::SetMouseCursor(ArrowCursor); }

void HistogramLink::ChildLabel::OnLeftClick(MouseEventArgs&) {}

void HistogramLink::ChildLabel::OnRightClick(MouseEventArgs&) {}

// Without a font nothing can be measured, so the name is returned uncut.
String HistogramLink::FittedName(const String& name) {
    if (!DefaultFont || DefaultFont->GetTextWidth(name) <= NameWidth) return name;
    return DefaultFont->TruncateText(name, NameWidth);
}

HistogramLink::HistogramLink(String rowName, std::int32_t uid)
    : Panel(std::move(rowName), 0, 0, 0, 0), structure(StructureOf(uid)) {
    margin = 0;
    drawBorder = false;
    drawBackground = false;
    clip = false;
    boxSelected = std::make_shared<CheckBox>("BoxSelected", 0, 0);
    // The name is fitted once, here; OnUpdate does not refresh it, whereas the label looks up its
    // colour at every draw.
    labelElementInfo =
        std::make_shared<ChildLabel>("LabelElementInfo", structure, structure ? FittedName(structure->GetName()) : "");
    removeCheckbox = std::make_shared<CheckBox>("RemoveCheckbox", 10, 10);
    removeCheckbox->drawBorder = false;
    removeCheckbox->Check(false);
    auto row = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {ControlPtr(boxSelected), DefaultSpacer, ControlPtr(labelElementInfo), DefaultSpacer})
        row->AddChild(item);
    row->AddChild(std::make_shared<AlignLayout>(AlignLayout::CenterVertical, removeCheckbox));
    SetContent(row);
    // Connected last, so setting up the removal box above cannot reach the handler that removes
    // the structure.
    Connect();
}

// A box that outlives its row (held by a dispatch) no longer reaches it.
HistogramLink::~HistogramLink() {
    boxSelected->changed.disconnect_all_slots();
    removeCheckbox->changed.disconnect_all_slots();
}

void HistogramLink::Connect() {
    Element* const rowStructure = structure;
    // The new state is ignored: checking and unchecking both pass this row's structure to the
    // form, and the next OnUpdate sets the box from the resulting selection. The structure is
    // captured instead of the row, so the handler needs nothing of the row.
    boxSelected->changed.connect([rowStructure](std::shared_ptr<CheckBox>, bool) {
        if (const std::shared_ptr<VolumeStatisticsForm> form = TheStatisticsForm.Get())
            form->SelectStructure(rowStructure);
    });
    // The removal rebuilds the list, which lets go of this row while its box
    // is still dispatching: the row is held until the handler returns.
    removeCheckbox->changed.connect([this, rowStructure](std::shared_ptr<CheckBox>, bool) {
        const ControlPtr keep = weak_from_this().lock();
        if (const std::shared_ptr<VolumeStatisticsForm> form = TheStatisticsForm.Get())
            form->RemoveStructure(rowStructure);
    });
}

// The height offered is ignored in favour of the content's. Left 10 and width 200 become left 12
// and width 196, and a width below 4 becomes 0. The content is then placed relative to the row,
// hence at 0, 0.
void HistogramLink::SetBounds(int topValue, int leftValue, int widthValue, int) {
    const int w = std::max(0, widthValue - 4);
    const int h = content ? content->GetHeight() : 0;
    Control::SetBounds(topValue, leftValue + 2, w, h);
    if (content) content->SetBounds(0, 0, w, h);
}

void HistogramLink::OnUpdate() {
    // The null test keeps a row without a structure from appearing selected when the selection is
    // null too.
    SetCheckBoxSilently(boxSelected, structure && structure == StatisticsSelection.load());
}

void HistogramLink::OnMouseEnter() {
    Element::ClearHighlights(true);
    if (structure) Element::Highlight(structure, false, true);
}

void HistogramLink::OnMouseLeave() { Element::ClearHighlights(true); }

// The highlight is set anew on every move, since other controls' mouse handlers, such as the
// plot's, clear it.
void HistogramLink::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed) return;
    platform::SetMouseCursor(ArrowCursor);
    Element::ClearHighlights(true);
    if (structure) Element::Highlight(structure, true, true);
    e.consumed = true;
}

void HistogramLink::OnLeftClick(MouseEventArgs& e) {
    // A click that cannot be handled here is left unconsumed.
    if (e.consumed || !GetLockedDocument() || !structure) return;
    Element::ClearHighlights(true);
    Element::Highlight(structure, true, true);
    // Only one action runs per click: Alt goes before Shift, and Shift before Ctrl.
    if (e.altKey) {
        // The callback captures the structure and not the row, so a colour chosen after the list
        // was rebuilt does not touch a row that is gone.
        Element* const recoloured = structure;
        if (const std::shared_ptr<ColorForm> colours = TheColorForm)
            colours->Open(structure->ColorField(), [recoloured](Color chosen) { recoloured->SetColor(chosen); });
    } else if (e.shiftKey) {
        // A structure shown on the left only counts as shown, so the first Shift click hides it on
        // both sides and the next shows it on both.
        const bool show = !structure->shownLeft && !structure->shownRight;
        Element::SetVisible(structure, {.left = show, .right = show, .emit = true});
    } else if (e.controlKey && structure->GetUid() > 0) {
        Log("Info Item: Info Item Clicked - URL=" + String(structure->GetUid()), true);
        // The hook is a copy, called without the hooks' lock held, so it may itself use the hooks.
        // It is empty, and skipped, until the document sets it.
        if (const auto select = GetStructureHooks().setSelectedElement) select(structure->GetUid());
    }
    e.consumed = true;
}

void HistogramLink::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    // The local pointer keeps the menu alive through the call to Show. The click is consumed even
    // when there is no hook or no menu comes back.
    if (const auto make = GetStructureHooks().makeStructureMenu)
        if (const std::shared_ptr<Menu> menu = make(structure)) menu->Show(true);
    e.consumed = true;
}

// A drag with the button still down does nothing, so sweeping across rows does not trigger their
// click actions.
void HistogramLink::OnLeftDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void HistogramLink::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}
