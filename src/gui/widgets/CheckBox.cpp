/*
 * Keeps a bool that may live outside the box, toggles it on a click and draws the state it stands
 * for. Reads and writes go through field_, and the invert flag is applied in IsChecked() alone, so
 * writers deal in the raw value while drawing and signal arguments use the inverted sense. A click
 * stores first and then fires, so handlers find the new state in place. A group listens to
 * `checked` and answers with silent writes, which keeps it from triggering itself.
 */
#include "gui/widgets/CheckBox.h"

#include <GL/glew.h>

#include "gl/textures/TextureManager.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Menu.h"

namespace {

std::unique_ptr<TextureHandle> Picture(int number) { return TextureManager::Instance().GetResource(number); }

}  // namespace

CheckBox::CheckBox(String name, int topValue, int leftValue, bool* variable, bool invert, bool pictureStyleValue)
    : Control(std::move(name), topValue, leftValue, 12, 12),
      pictureStyle(pictureStyleValue),
      checkedPicture_(Picture(CheckedPicture)),
      uncheckedPicture_(Picture(UncheckedPicture)),
      indeterminatePicture_(Picture(IndeterminatePicture)) {
    Bind(variable, invert);
    drawBorder = !pictureStyle;
    if (pictureStyle) {
        // Without a font the side falls back to 4; with a 16 pixel line it is 20.
        const int side = (DefaultFont ? DefaultFont->GetLineHeight() : 0) + 4;
        SetWidth(side);
        SetHeight(side);
    }
}

// The picture handles go with the box; the built-in pictures stay loaded.
CheckBox::~CheckBox() = default;

// A field that yields no value counts as false, so an inverted box then shows as checked.
bool CheckBox::ReadVariable() { return field_.Read().value_or(false); }

void CheckBox::WriteVariable(bool value) { field_.Write(value); }

bool CheckBox::IsChecked() { return ReadVariable() != invert_; }

void CheckBox::Bind(bool* variable, bool invert) {
    field_.Bind(VariableField(variable ? variable : &ownState_));
    invert_ = variable ? invert : false;
}

void CheckBox::Bind(FieldAccessor<bool> field, bool invert) {
    if (!field.IsBound()) {
        Bind(nullptr, invert);
        return;
    }
    field_.Bind(field);
    invert_ = invert;
}

void CheckBox::Check(bool fire) {
    WriteVariable(true);
    if (!fire) return;
    const std::shared_ptr<CheckBox> self = SharedAs<CheckBox>();
    changed(self, IsChecked());
    checked(self, IsChecked());
}

void CheckBox::Uncheck() { WriteVariable(false); }

void SetCheckBoxSilently(const std::shared_ptr<CheckBox>& box, bool value) {
    if (value)
        box->Check(false);
    else
        box->Uncheck();
}

void CheckBox::SetText(String value) { Control::SetText(std::move(value)); }

void CheckBox::SetTextColour(Color colour) { foregroundColor = colour; }

void CheckBox::SetBounds(int topValue, int leftValue, int, int) {
    SetPosition(topValue, leftValue);
}

bool CheckBox::IsShownOn() {
    const bool pressed = GetCurrentMouseEvent().leftButton && IsMouseOver();
    // Inequality flips the state while pressed: checked and held gives true != true, so it draws
    // as off.
    return IsChecked() != pressed;
}

void CheckBox::OnDraw() {
    const OwnDrawingFrame ownFrame;
    const bool on = IsShownOn();
    const int w = GetWidth(), h = GetHeight();
    if (pictureStyle) {
        (on ? checkedPicture_ : uncheckedPicture_)->Draw(0, 0, w, h, GuiOpacity, false);
        return;
    }
    if (!on) return;
    const Color c = foregroundColor;
    glColor4ub(c.r, c.g, c.b, GuiOpacity);
    glLineWidth(1.5f);
    glBegin(GL_LINES);
    glVertex2i(3, 3);
    glVertex2i(w - 3, h - 3);
    glVertex2i(w - 3, 3);
    glVertex2i(3, h - 3);
    glEnd();
    glLineWidth(1.0f);
}

void CheckBox::OnLeftClick(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    Control::SetFocused(nullptr);
    // The raw variable is toggled, not the shown state. On an inverted box going from false to
    // true, `checked` fires while its bool argument is false.
    const bool value = !ReadVariable();
    WriteVariable(value);
    const std::shared_ptr<CheckBox> self = SharedAs<CheckBox>();
    changed(self, IsChecked());
    (value ? checked : unchecked)(self, IsChecked());
    e.consumed = true;
}

void CheckBox::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    if (contextMenu) contextMenu->Show(true);
    e.consumed = true;
}

void CheckBox::OnLeftDrag(MouseEventArgs& e) {
    // A drag event with the button already up stands for the release and counts as the click.
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void CheckBox::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}

// The group must already be owned by a shared_ptr: otherwise weak_from_this() is empty, the
// tracked slot counts as expired and `checked` never reaches the group.
void CheckBoxGroup::Add(const std::shared_ptr<CheckBox>& box) {
    if (!box) return;
    // Tracked through the group's weak self: the connection ends with it.
    box->checked.connect(CheckBox::StateSignal::slot_type([this](std::shared_ptr<CheckBox> sender, bool value) {
                             OnChecked(sender, value);
                         }).track_foreign(weak_from_this()));
    std::lock_guard hold(lock_);
    boxes_.push_back(box);
}

std::vector<std::weak_ptr<CheckBox>> CheckBoxGroup::GetBoxes() {
    std::lock_guard hold(lock_);
    // A copy, so callers walk the boxes and call into them without holding lock_.
    return boxes_;
}

void CheckBoxGroup::OnChecked(const std::shared_ptr<CheckBox>& sender, bool) {
    for (const std::weak_ptr<CheckBox>& weak : GetBoxes()) {
        const std::shared_ptr<CheckBox> box = weak.lock();
        if (!box) continue;
        // Passing false keeps `checked` from firing, which would bring control straight back here
        // through the connection.
        if (box == sender)
            box->Check(false);
        else
            box->Uncheck();
    }
}

std::shared_ptr<CheckBox> CheckBoxGroup::GetChecked() {
    for (const std::weak_ptr<CheckBox>& weak : GetBoxes())
        if (const std::shared_ptr<CheckBox> box = weak.lock(); box && box->IsChecked()) return box;
    return nullptr;
}
