/*
 * Lays out text when it or the bounds change, and draws the stored result. SetText cuts, wraps or
 * keeps the text on one line, sets the height to suit and passes the text to Control; SetBounds
 * runs it again for the new place. OnDraw only picks the colour and leaves the rest to DrawText.
 * Mouse handlers skip events already consumed, and a drag that ends with the button up counts as a
 * click.
 */
#include "gui/widgets/Label.h"

#include <algorithm>

#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Speech.h"
#include "platform/input/Cursors.h"

namespace {

const Color DisabledFace(24, 24, 24, 255);

// 0 while DefaultFont is not set, so labels can be built without it.
std::int32_t DefaultLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

}  // namespace

Label::Label(String name, int topValue, int leftValue, int widthValue, String text, std::int32_t alignmentValue)
    : Control(std::move(name), topValue, leftValue, widthValue, DefaultLineHeight()),
      font(DefaultFont),
      alignment(alignmentValue) {
    EnsureTextToSpeech();
    SetText(std::move(text));
}

Label::~Label() {
    std::lock_guard lock(textLock_);
    lines_.clear();
}

std::int32_t Label::SetText(String value) {
    std::lock_guard lock(textLock_);
    // The lines are views into laidOut_, so they go before the text they point at is replaced.
    lines_.clear();
    laidOut_ = std::move(value);
    const std::int32_t left = leftMargin, right = rightMargin;
    if (!laidOut_.empty() && font) {
        // A width of 100 with margins of 4 and 4 leaves 92 for the text.
        const std::int32_t available = GetWidth() - right - left;
        if (elide) {
            laidOut_ = font->TruncateText(laidOut_, available - 1);
            SetHeight(DefaultLineHeight());
        } else {
            Font::Lines wrapped = font->WrapText(laidOut_, available);
            if (wrapped.size() > 1) {
                lines_ = std::move(wrapped);
                // Three lines of height 16 give 3 * 16 + 4 = 52.
                SetHeight(font->GetLineHeight() * std::int32_t(lines_.size()) + 4);
            } else {
                SetHeight(DefaultLineHeight());
                // Rounds up to a multiple of 4, strictly above the sum: a text of 50 with margins
                // 4 and 4 gives 58, then 60; a text of 48 gives 56 and also 60.
                if (GetWidth() == 0) SetWidth((font->GetTextWidth(laidOut_) + right + left) / 4 * 4 + 4);
            }
        }
    } else {
        SetHeight(DefaultLineHeight());
    }
    Control::SetText(laidOut_);

    std::int32_t preferred = 0;
    if (GetWidth() != 0 && font)
        preferred = std::max(font->GetTextWidth(laidOut_), font->GetMaxLineWidth(lines_)) + right + left;
    preferredWidth = preferred;
    return preferred;
}

void Label::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SetPosition(topValue, leftValue);
    if (widthValue > 0 && heightValue > 0 && GetWidth() == 0 && GetHeight() == 0) {
        SetWidth(widthValue);
        SetHeight(heightValue);
    }
    // SetText takes the text lock, which is not recursive, so it must not be held here.
    SetText(GetText());
}

void Label::OnDraw() { DrawText(IsMouseOver() ? Color(highlightColor) : Color(textColor)); }

void Label::DrawText(Color colour) {
    if (disabled) DrawBackground(DisabledFace);
    std::lock_guard lock(textLock_);
    if (!font) return;
    colour.a = GuiOpacity;
    const DrawOffset origin = DrawOrigin();
    const std::int32_t left = origin.x + leftMargin, right = rightMargin, topOffset = origin.y + topMargin;
    const std::int32_t lineHeight = font->GetLineHeight();
    // Lets the centred and right-aligned cases loop over one line as over many; the view stays
    // valid because the text lock is held.
    const Font::Lines single{std::string_view(laidOut_)};
    const Font::Lines& lines = lines_.empty() ? single : lines_;
    switch (std::int32_t(alignment)) {
    case AlignCentre:
        // Centred on half the full width; the side margins play no part.
        for (std::size_t i = 0; i < lines.size(); ++i)
            font->DrawTextCentered(colour, origin.x + GetWidth() / 2, topOffset + std::int32_t(i) * lineHeight, lines[i]);
        break;
    case AlignRight:
        // Each line is measured by itself: width 100, right margin 4 and a line of 30 start at 66.
        for (std::size_t i = 0; i < lines.size(); ++i)
            font->DrawText(colour, origin.x + GetWidth() - right - font->GetTextWidth(lines[i]),
                           topOffset + std::int32_t(i) * lineHeight, lines[i]);
        break;
    default:
        if (lines_.empty())
            font->DrawText(colour, left, topOffset, laidOut_);
        else
            font->DrawLines(colour, left, topOffset, lines_);
        break;
    }
}

void Label::OnMouseMove(MouseEventArgs& e) {
    if (!e.consumed) platform::SetMouseCursor(0);
}

void Label::OnLeftClick(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    // With no slot connected the event stays unconsumed.
    if (click.empty()) return;
    // Copied before the signal fires, so slots can read the modifiers through ClickEvent().
    clickEvent_ = e;
    click(SharedAs<Label>());
    e.consumed = true;
}

void Label::OnLeftDrag(MouseEventArgs& e) {
    if (!e.leftButton) OnLeftClick(e);
}

std::function<void()> Label::ReadThisAction() {
    // Weakly: the label keeps the menu as its contextMenu, so a strong hold
    // here would keep both alive for ever. A label gone meanwhile reads
    // nothing.
    return [weak = std::weak_ptr<Label>(SharedAs<Label>())] {
        const std::shared_ptr<Label> self = weak.lock();
        if (!self) return;
        if (const std::shared_ptr<TextToSpeech> speech = GetTextToSpeech()) speech->Speak(self->GetText());
    };
}

void Label::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    // A new menu at every right click: the entry's action holds this label.
    const auto menu = std::make_shared<Menu>();
    // This reference keeps the menu alive after the local one ends.
    contextMenu = menu;
    menu->AddItem("Read This", ReadThisAction());
    menu->Show(true);
    e.consumed = true;
}

void Label::OnRightDrag(MouseEventArgs& e) {
    if (!e.rightButton) OnRightClick(e);
}

std::vector<String> Label::GetLines() {
    std::lock_guard lock(textLock_);
    std::vector<String> copy;
    // Copied into strings, as the views would dangle after the next SetText.
    for (const std::string_view line : lines_) copy.emplace_back(line);
    return copy;
}
