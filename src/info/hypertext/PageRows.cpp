/*
 * Gives the rows of a hypertext page their colours and mouse behaviour: structure links, web links
 * and plain text. A structure link looks up its element during updates; from then on it takes its
 * colour from the element's state and passes hover and clicks to the element's listeners. A left
 * click nobody takes goes to the document's selection instead. The link handlers skip events
 * already consumed and consume those they act on.
 */
#include "info/hypertext/PageRows.h"

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "info/shared/InfoSlots.h"
#include "platform/input/Cursors.h"
#include "platform/system/OpenWithShell.h"
#include "volume/elements/Element.h"

namespace {

const Color White(255, 255, 255, 255);

// The label margin links leave out: their text starts at x 0.
constexpr int LinkLeftMargin = 0;
constexpr int TextLeftMargin = 4;

bool StartsWithNoCase(const String& text, const char* prefix) {
    const String lower = text.Substring(0, String(prefix).size()).ToLower();
    return lower == prefix;
}

}  // namespace

// --- PageTextRow ---

PageTextRow::PageTextRow(int leftMarginValue) : Label("", 0, 0, 0, "", Label::AlignLeft) {
    leftMargin = leftMarginValue;
}

// The offered height is ignored, and a width of 0 or less keeps the old one. The text is set again
// last, when the new width is in place.
void PageTextRow::SetBounds(int topValue, int leftValue, int widthValue, int) {
    SetPosition(topValue, leftValue);
    if (widthValue > 0) SetWidth(widthValue);
    SetText(GetText());
}

// --- ElementLink ---

const Color ElementLink::LinkBlue(128, 128, 255, 255);

ElementLink::ElementLink(std::int32_t uidValue) : PageTextRow(LinkLeftMargin), uid(uidValue) {}

void ElementLink::OnUpdate() {
    // Tried again on each update until an element is found; until then the link stays blue,
    // ignores hover and right clicks, and opens by uid alone.
    if (!structure_) structure_ = Element::FindOrCreate(uid);
}

Color ElementLink::LinkColour() {
    // Mouse and highlight come before the structure's own colour, so a shown structure's link
    // still turns white under the mouse.
    if (IsMouseOver()) return White;
    Element* structure = structure_;
    if (!structure) return LinkBlue;
    if (structure->highlighted) return White;
    if (structure->shownLeft || structure->shownRight) return structure->GetColor();
    return LinkBlue;
}

void ElementLink::OnDraw() { DrawText(LinkColour()); }

bool ElementLink::HitTest(const MouseEventArgs& e) {
    if (hidden || disabled) return false;
    // The whole row width reacts, not just the text, and both edges count: top 10 with height 20
    // takes y from 10 to 30.
    return top <= e.y && e.y <= top + height && left <= e.x && e.x <= left + width;
}

void ElementLink::OnMouseEnter() {
    Element::ClearHighlights(true);
    if (Element* structure = structure_) Element::Highlight(structure, false, true);
    platform::SetMouseCursor(LinkCursor);
}

void ElementLink::OnMouseLeave() { Element::ClearHighlights(true); }

void ElementLink::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed) return;
    Element* structure = structure_;
    if (!structure) return;
    // Every move highlights the structure anew, so a highlight cleared elsewhere returns while the
    // mouse is still on the link.
    OnMouseEnter();
    Element::SignalHover(structure, e);
    platform::SetMouseCursor(LinkCursor);
    e.consumed = true;
}

void ElementLink::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed) return;
    Element* structure = structure_;
    if (structure) {
        Element::ClearHighlights(false);
        Element::Highlight(structure, true, true);
        Element::SignalPressed(structure, e);
    }
    // The page of a structure no listener took (or one not yet known) opens
    // through the document's selection.
    if (!structure || !e.consumed) {
        // Skipped when a press listener consumed the event above, so a click is not handled twice.
        if (const auto select = GetInfoHooks().setSelectedElement) select(uid);
    }
    e.consumed = true;
}

void ElementLink::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    Element* structure = structure_;
    if (!structure) return;
    Element::SignalReleased(structure, e);
    e.consumed = true;
}

void ElementLink::OnLeftDrag(MouseEventArgs& e) {
    // A drag event with the button already up is the release, and counts as a click.
    if (!e.leftButton) OnLeftClick(e);
}

void ElementLink::OnRightDrag(MouseEventArgs& e) {
    if (!e.rightButton) OnRightClick(e);
}

// --- URLLink ---

bool IsWebAddress(const String& address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

URLLink::URLLink(String addressValue) : PageTextRow(LinkLeftMargin), address(std::move(addressValue)) {}

void URLLink::OnDraw() { DrawText(IsMouseOver() ? Color(textColor) : ElementLink::LinkBlue); }

bool URLLink::HitTest(const MouseEventArgs& e) {
    if (hidden || disabled || e.consumed) return false;
    // Only the text itself reacts, not the blank rest of the row; without a font the width is 0.
    const int textWidth = font ? font->GetTextWidth(GetText()) : 0;
    return top <= e.y && e.y <= top + height && left <= e.x && e.x <= left + textWidth;
}

void URLLink::OnMouseEnter() {
    Element::ClearHighlights(true);
    platform::SetMouseCursor(ElementLink::LinkCursor);
}

void URLLink::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed || !TheDataSynk.Get()) return;
    OnMouseEnter();
    e.consumed = true;
}

void URLLink::OnLeftClick(MouseEventArgs& e) {
    // Without a scene or an information document the click stays unconsumed, free for other
    // handlers.
    if (e.consumed || !TheDataSynk.Get() || !HasInfoDocument()) return;
    Element::ClearHighlights(true);
    // The address comes from page text, and the shell would open local files and programs too, so
    // only http and https get through.
    if (IsWebAddress(address))
        platform::OpenWithShell(address);
    else
        Log("Refused to open a page link that is no web address: " + address);
    e.consumed = true;
}

// --- TextInfo ---

TextInfo::TextInfo() : PageTextRow(TextLeftMargin) {}

void TextInfo::OnMouseMove(MouseEventArgs& e) {
    // Runs even for a consumed event, so a highlight left by a neighbouring link goes once the
    // mouse is over plain text.
    Element::ClearHighlights(true);
    Label::OnMouseMove(e);
}
