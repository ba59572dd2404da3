/*
 * Builds a list row from a distance label and a name label, and turns mouse input on it into
 * changes to the structure's highlight, visibility and selection. Hit tests answer with the row
 * itself, while the labels' own click signals lead into the same ToggleOrSelect. The move, click
 * and drag handlers check the event's consumed flag first and set it once they have acted. None of
 * them sets a colour: OnUpdate derives the name's colour from the structure's current state.
 */
#include "tools/proximity/ProximityLink.h"

#include <cstdio>
#include <utility>

#include "anatomy/scene/DataSynk.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "volume/elements/Element.h"
#include "volumeforms/shared/StructureHooks.h"

namespace {

String DistanceText(double distance) {
    char text[48];
    // Narrowed to float, the number has at most 39 digits before the point, so sign, decimals and
    // unit still fit the 48 bytes. 12.3456 reads "12.35 mm".
    std::snprintf(text, sizeof text, "%.2f mm", double(float(distance)));
    return String(text);
}

}  // namespace

Color ProximityLink::BandColor(double d) {
    // The tests must stay in ascending order, and each bound belongs to the next band: 12.3 fails
    // the first two and turns yellow, exactly 5 is orange, 30 and above white.
    if (d < 5) return {255, 0, 0, 255};
    if (d < 10) return {255, 128, 0, 255};
    if (d < 15) return {255, 255, 0, 255};
    if (d < 20) return {0, 255, 0, 255};
    if (d < 25) return {128, 128, 255, 255};
    if (d < 30) return {192, 0, 192, 255};
    return {255, 255, 255, 255};
}

// The name is read before the row's structure is found or made: made, an
// unknown uid would no longer read "ERROR".
ProximityLink::ProximityLink(String rowName, std::int32_t uid, double distance)
    : ProximityLink(std::move(rowName), Element::NameOf(uid), uid, distance) {}

// A uid of 0 leaves element null; the row still shows its texts, but OnUpdate and left clicks then
// return early.
ProximityLink::ProximityLink(String rowName, String structureName, std::int32_t uid, double distance)
    : Panel(std::move(rowName), 0, 0, 0, 0), element(uid != 0 ? Element::FindOrCreate(uid) : nullptr) {
    margin = 0;
    drawBorder = false;
    drawBackground = false;
    labelDistance = EmplaceLabel("LabelDistance", 0, 0, 100, DistanceText(distance), Label::AlignLeft);
    labelElementInfo = EmplaceLabel("LabelElementInfo", 0, 0, 0, std::move(structureName), Label::AlignLeft);
    labelDistance->textColor = BandColor(distance);
    auto layout = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {ControlPtr(labelDistance), DefaultSpacer, ControlPtr(labelElementInfo)})
        layout->AddChild(item);
    SetContent(layout);
    const auto toRow = [this](const std::shared_ptr<Label>& label) { OnLabelClick(label->ClickEvent()); };
    labelDistance->click.connect(toRow);
    labelElementInfo->click.connect(toRow);
}

ProximityLink::~ProximityLink() {
    // The slots capture a bare this and the labels are shared, so a label held elsewhere could
    // otherwise call into a destroyed row.
    labelDistance->click.disconnect_all_slots();
    labelElementInfo->click.disconnect_all_slots();
}

Control::ControlPtr ProximityLink::GetControlAt(const MouseEventArgs& e) {
    if (!hidden && HitTest(e)) return GetShared();
    return nullptr;
}

void ProximityLink::SetBounds(int topValue, int leftValue, int widthValue, int) {
    // The panel takes at least its content's preferred height.
    Panel::SetBounds(topValue, leftValue, widthValue, 0);
}

void ProximityLink::OnUpdate() {
    if (!element || !labelElementInfo) return;
    if (IsMouseOver() || element->highlighted)
        labelElementInfo->textColor = HoverColor;
    else if (element->shownLeft || element->shownRight)
        labelElementInfo->textColor = element->GetColor();
    else
        labelElementInfo->textColor = HiddenColor;
}

void ProximityLink::OnMouseEnter() {
    Element::ClearHighlights(true);
    Element::Highlight(element, false, true);
}

void ProximityLink::OnMouseLeave() { Element::ClearHighlights(true); }

void ProximityLink::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed || !element) return;
    Element::ClearHighlights(true);
    Element::Highlight(element, false, true);
    e.consumed = true;
}

void ProximityLink::OnLeftClick(MouseEventArgs& e) {
    // When this returns early, the event stays unconsumed.
    if (e.consumed || !GetLockedDocument() || !element || !TheDataSynk.Get()) return;
    Element::ClearHighlights(true);
    Element::Highlight(element, true, true);
    ToggleOrSelect(e.shiftKey);
    e.consumed = true;
}

void ProximityLink::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    // The hook may be unset or yield no menu; the click is consumed all the same.
    if (const auto make = GetStructureHooks().makeStructureMenu)
        if (const std::shared_ptr<Menu> menu = make(element)) menu->Show(true);
    e.consumed = true;
}

void ProximityLink::OnLeftDrag(MouseEventArgs& e) {
    // Acts only once the drag reports the button released, so a drag still in progress changes
    // nothing.
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void ProximityLink::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}

void ProximityLink::OnLabelClick(const MouseEventArgs& e) {
    if (!GetLockedDocument() || !element || !TheDataSynk.Get()) return;
    ToggleOrSelect(e.shiftKey);
}

void ProximityLink::ToggleOrSelect(bool shift) {
    if (shift) {
        // Shown on the left only, show becomes false and both sides hide; the next Shift-click
        // shows both.
        const bool show = !(element->shownLeft || element->shownRight);
        Element::SetVisible(element, {.left = show, .right = show, .emit = true});
    } else if (const auto select = GetStructureHooks().setSelectedElement) {
        select(element->GetUid());
    }
}
