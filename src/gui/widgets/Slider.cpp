/*
 * Turns pointer and wheel input into a position along a track, keeps it in step with a bound
 * float, and draws the track, the handle and the value. Clicks and drags go through SetPosition,
 * which stores the position, writes the variable and can then fire the signal. OnUpdate and
 * GetPosition go the other way and derive the position from the variable. The handle and
 * IncrementalSlider's bar both take their place from HandleOffset, so they agree.
 */
#include "gui/widgets/Slider.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"

namespace {

// One wheel step moves a vertical slider by a sixteenth of its track.
constexpr float WheelStep = 0.0625f;

std::unique_ptr<TextureHandle> Picture(int number) { return TextureManager::Instance().GetResource(number); }

void DrawPicture(const TextureHandle& picture, int s0, int s1, int t0, int t1, int x0, int x1, int y0, int y1) {
    picture.Bind();
    GL::DrawTexturedQuadInt(s0, s1, t0, t1, x0, x1, y0, y1);
}

}  // namespace

Slider::Slider(String name, int topValue, int leftValue, int widthValue, int heightValue, bool horizontalValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue),
      horizontal_(horizontalValue),
      endCap_(Picture(horizontal_ ? HorizontalEndCapPicture : VerticalEndCapPicture)),
      track_(Picture(horizontal_ ? HorizontalTrackPicture : VerticalTrackPicture)),
      handle_(Picture(HandlePicture)) {}

// The picture handles go with the slider; the built-in pictures themselves
// stay loaded for the whole run.
Slider::~Slider() = default;

float Slider::ClampedPosition(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

// The inverse of WriteVariable, without a clamp: in a range of 10 to 20, 15 gives 0.5 and 25 gives
// 1.5.
float Slider::PositionOf(float value) const {
    // Each end is loaded once, so the test and the division see the same numbers even if Bind
    // changes the range meanwhile.
    const float low = minimum_, high = maximum_;
    if (high == low) return 0.0f;
    const float p = (value - low) / (high - low);
    return std::isnan(p) ? 0.0f : p;
}

// When there is no value to read the position stays as it was, so an unbound slider keeps what the
// user set.
void Slider::FollowVariable() {
    if (const std::optional<float> value = field_.Read()) position_ = PositionOf(*value);
}

// Maps linearly: position 0.25 in a range of 10 to 30 writes 15.
void Slider::WriteVariable(float position) {
    const float low = minimum_, high = maximum_;
    field_.Write(low + (high - low) * position);
}

void Slider::FireValue() { valueChanged(SharedAs<Slider>(), GetValue()); }

void Slider::Bind(float* variable, float defaultValueIn, float minimumIn, float maximumIn) {
    Bind(VariableField(variable), defaultValueIn, minimumIn, maximumIn);
}

void Slider::Bind(FieldAccessor<float> field, float defaultValueIn, float minimumIn, float maximumIn) {
    defaultValue_ = defaultValueIn;
    minimum_ = minimumIn;
    maximum_ = maximumIn;
    field_.Bind(field);
    // Needs the new range in place, since PositionOf divides by it. The default is only stored,
    // not written to the variable.
    FollowVariable();
}

void Slider::SetPosition(float x, bool fire) {
    // The variable is written from this position, not from position_ read
    // back: a frame following the old value in between would otherwise
    // undo the user's move.
    const float position = ClampedPosition(x);
    position_ = position;
    WriteVariable(position);
    if (fire) FireValue();
}

float Slider::GetPosition() {
    FollowVariable();
    return position_;
}

void Slider::SetValue(float x) {
    field_.Write(x);
    position_ = PositionOf(x);
}

float Slider::GetValue() {
    if (const std::optional<float> value = field_.Read()) return *value;
    return position_;
}

void Slider::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    // Qualified because the slider's own SetPosition(float, bool) hides the base one and would
    // accept these two ints, moving the handle instead of the control.
    Control::SetPosition(topValue, leftValue);
    const int lineHeight = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    SetWidth(horizontal_ ? widthValue : lineHeight);
    SetHeight(horizontal_ ? lineHeight : heightValue);
}

void Slider::OnUpdate() { FollowVariable(); }

int Slider::EndCapLength() const { return horizontal_ ? endCap_->GetWidth() : endCap_->GetHeight(); }

int Slider::HandleOffset() {
    const int length = horizontal_ ? GetWidth() : GetHeight();
    // A value outside the range puts the handle beyond the track; an
    // infinite value, or one whose position overflowed, has no offset an int
    // can hold, so the drawn position stays within one track length of
    // either end.
    const float p = position_;
    // std::clamp passes NaN through, and converting NaN to int is undefined, so it is caught
    // first.
    const float drawn = std::isnan(p) ? 0.0f : std::clamp(p, -1.0f, 2.0f);
    // The handle travels the length less one end cap: length 100, cap 10 and position 0.5 give 45.
    return int(float(length - EndCapLength()) * drawn);
}

void Slider::OnLeftClick(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    Control::SetFocused(nullptr);
    const double pointer = horizontal_ ? e.x : e.y;
    const int start = horizontal_ ? GetLeft() : GetTop();
    const int length = horizontal_ ? GetWidth() : GetHeight();
    const int cap = EndCapLength();
    float p = 0.0f;
    // Half a cap at either end gives exactly 0 or 1, and the stretch between is linear: with start
    // 20, length 100 and cap 10, a pointer at 70 gives (70 - 25) / 90 = 0.5.
    if (pointer < start + cap / 2)
        p = 0.0f;
    else if (pointer > start + length - cap / 2)
        p = 1.0f;
    else
        p = float((pointer - (start + cap / 2)) / double(length - cap));
    // With a length equal to the cap the division can be 0 / 0; the clamp in SetPosition turns
    // that NaN into 0.
    SetPosition(p, true);
    e.consumed = true;
}

void Slider::OnLeftDrag(MouseEventArgs& e) { OnLeftClick(e); }

void Slider::OnRightDrag(MouseEventArgs& e) {
    if (!e.rightButton) OnRightClick(e);
}

void Slider::OnMouseWheel(MouseEventArgs& e) {
    if (disabled || e.consumed) return;
    // A vertical slider moves and fires; either orientation then writes and
    // fires once more, from the position this step left.
    float position = position_;
    if (!horizontal_) {
        // GetPosition follows the variable first, so the step starts from its current value. A
        // positive wheel moves towards the start: 0.5 becomes 0.4375.
        position = ClampedPosition(GetPosition() + (e.wheel > 0 ? -WheelStep : WheelStep));
        SetPosition(position, true);
    }
    WriteVariable(position);
    FireValue();
    e.consumed = true;
}

void Slider::DrawPictures() {
    const int w = GetWidth(), h = GetHeight();
    const int d = HandleOffset();
    const int cap = EndCapLength();
    // One cap picture serves both ends: the far one has its texture coordinates swapped along the
    // track, which mirrors it.
    if (horizontal_) {
        const int capHeight = endCap_->GetHeight();
        DrawPicture(*endCap_, 0, 1, 0, 1, 0, cap, 0, capHeight);
        DrawPicture(*track_, 0, 1, 0, 1, cap, w - cap, 0, track_->GetHeight());
        DrawPicture(*endCap_, 1, 0, 0, 1, w - cap, w, 0, capHeight);
    } else {
        const int capWidth = endCap_->GetWidth();
        DrawPicture(*endCap_, 0, 1, 0, 1, 0, capWidth, 0, cap);
        DrawPicture(*track_, 0, 1, 0, 1, 0, track_->GetWidth(), cap, h - cap);
        DrawPicture(*endCap_, 0, 1, 1, 0, 0, capWidth, h - cap, h);
    }
    // Set after the track is drawn, so the darker tint of a disabled slider reaches only the
    // handle.
    const std::uint8_t tint = disabled ? 128 : 255;
    glColor4ub(tint, tint, tint, GuiOpacity);
    const int hw = handle_->GetWidth(), hh = handle_->GetHeight();
    // Centred half a cap past the offset, plus 2: offset 45, cap 10 and a handle 8 long span 48 to
    // 56.
    if (horizontal_)
        DrawPicture(*handle_, 0, 1, 0, 1, d + cap / 2 - hw / 2 + 2, d + cap / 2 + hw / 2 + 2, 0, hh);
    else
        DrawPicture(*handle_, 0, 1, 0, 1, 0, hw, d + cap / 2 - hh / 2 + 2, d + cap / 2 + hh / 2 + 2);
}

void Slider::DrawValueBox() {
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    if (!mouse.leftButton || !IsMouseOver() || !DefaultFont) return;
    Color colour = foregroundColor;
    colour.a = GuiOpacity;
    GL::MatrixGuard matrix;
    // Drops the current transform, so the pointer's coordinates plus 20 alone place the box.
    glLoadIdentity();
    DefaultFont->DrawTextBoxed(colour, mouse.x + 20, mouse.y + 20, String::Format("%f", double(GetValue())),
                               Color(0, 0, 0, 255));
}

void Slider::OnDraw() {
    const OwnDrawingFrame ownFrame;
    {
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        DrawPictures();
    }
    DrawValueBox();
}

void IncrementalSlider::OnDraw() {
    const OwnDrawingFrame ownFrame;
    const int d = HandleOffset();
    const int cap = EndCapLength();
    const std::uint8_t shade = disabled ? 24 : 255;
    // The bar comes before the texture guard and the pictures, so it is plain colour and they
    // cover it. It is 4 units thick and ends at the handle's centre.
    glColor4ub(shade, shade, shade, GuiOpacity);
    if (IsHorizontal())
        GL::DrawQuadInt(cap / 2, d + cap / 2 + 2, GetHeight() / 2 - 2, GetHeight() / 2 + 2);
    else
        GL::DrawQuadInt(GetWidth() / 2 - 2, GetWidth() / 2 + 2, cap / 2, d + cap / 2 + 2);
    {
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        DrawPictures();
    }
    DrawValueBox();
}
