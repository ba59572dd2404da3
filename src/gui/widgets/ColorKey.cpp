/*
 * Converts between a colour and a point on a wheel. A click turns the mouse position into angle_
 * and saturation_, GetColor() combines these with brightness and opacity into bytes, and Fire()
 * sends the result; SetColor() runs the other way without firing. The stored angle grows clockwise
 * on screen while hue grows counter-clockwise, so both conversions subtract from whole turns, and
 * the wheel and its marker use opposite signs for the sine.
 */
#include "gui/widgets/ColorKey.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"

namespace {

constexpr float DegreesPerRadian = 57.295776f;
// Half the marker's width and height.
constexpr float MarkerHalf = 4.0f;

// Cuts rather than rounds: 0.5 gives 127. Values outside 0..1 are clamped, so a brightness of 2
// still yields valid bytes.
std::uint8_t Channel(float x) { return std::uint8_t(std::clamp(int(x * 255.0f), 0, 255)); }

// One third of the rim: the fan from the grey centre over the rim points
// from `startDegree` to 120 degrees further, blending from one primary to
// the next (counter-clockwise on screen).
void DrawThird(float radius, float brightness, int startDegree, const float from[3], const float to[3]) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(brightness, brightness, brightness, 1.0f);
    glVertex2f(radius, radius);
    for (int d = 0; d <= 120; ++d) {
        // 2.125 is 255 / 120, so the shares run between 0 and 1 over the third and add up to 1; at
        // d = 60 both are 0.5.
        const float toShare = 2.125f * float(d) / 255.0f;
        const float fromShare = (255.0f - 2.125f * float(d)) / 255.0f;
        glColor4f((from[0] * fromShare + to[0] * toShare) * brightness,
                  (from[1] * fromShare + to[1] * toShare) * brightness,
                  (from[2] * fromShare + to[2] * toShare) * brightness, 1.0f);
        const float a = float(startDegree + d) / DegreesPerRadian;
        glVertex2f(radius + std::cos(a) * radius, radius - std::sin(a) * radius);
    }
    glEnd();
}

}  // namespace

HsvColor RgbToHsv(float r, float g, float b) {
    HsvColor hsv;
    hsv.value = std::max({r, g, b});
    if (hsv.value == 0.0f) return hsv;
    r /= hsv.value;
    g /= hsv.value;
    b /= hsv.value;
    hsv.saturation = 1.0f - std::min({r, g, b});
    if (hsv.saturation == 0.0f) return hsv;
    // Stretches the channels until largest and smallest differ by 1: (1, 0.75, 0.5) has saturation
    // 0.5, becomes (2, 1.5, 1) and gives hue (1.5 - 1) * 60 = 30.
    r /= hsv.saturation;
    g /= hsv.saturation;
    b /= hsv.saturation;
    if (r >= g && r >= b) {
        hsv.hue = (g - b) * 60.0f;
        if (hsv.hue < 0.0f) hsv.hue += 360.0f;
    } else if (g >= b) {
        hsv.hue = (b - r) * 60.0f + 120.0f;
    } else {
        hsv.hue = (r - g) * 60.0f + 240.0f;
    }
    return hsv;
}

ColorKey::ColorKey(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue),
      radius_(std::min(widthValue / 2, heightValue / 2)) {}

ColorKey::~ColorKey() = default;

void ColorKey::OnUpdate() {}

Color ColorKey::GetColor() const {
    // Whole degrees, cut towards zero. The conversion stays in single
    // precision with the same factor SetColor divides by, so an angle set
    // from whole degrees comes back as exactly those degrees.
    const int degrees = int(angle_ * DegreesPerRadian);
    // A click leaves -180 to 180 degrees and SetColor() up to 360, and 720 keeps the difference
    // positive for both. Straight up on screen is -90: 810 % 360 = 90.
    const int hue = ((720 - degrees) % 360 + 360) % 360;
    const int sector = hue / 60;
    // Hue 30 at full saturation and brightness: f = 0.5, so p = 0 and t = 0.5, and sector 0 gives
    // (255, 127, 0).
    const float f = float(hue) / 60.0f - float(sector);
    const float s = saturation_, v = brightness_;
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - (1.0f - f) * s);
    float r = v, g = t, b = p;
    switch (sector) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
    return Color(Channel(r), Channel(g), Channel(b), Channel(opacity_));
}

void ColorKey::SetColor(const Color& color) {
    const HsvColor hsv = RgbToHsv(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f);
    angle_ = (360.0f - hsv.hue) / DegreesPerRadian;
    saturation_ = hsv.saturation;
    brightness_ = hsv.value;
    opacity_ = color.a / 255.0f;
}

void ColorKey::SetBrightness(float value) {
    brightness_ = value;
    Fire();
}

void ColorKey::SetOpacity(float value) {
    opacity_ = value;
    Fire();
}

void ColorKey::Fire() { colorChanged(SharedAs<ColorKey>(), GetColor()); }

void ColorKey::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed) return;
    const float radius = float(radius_);
    const float dx = float(e.x) - float(left) - radius;
    const float dy = float(e.y) - float(top) - radius;
    angle_ = std::atan2(dy, dx);
    // Radius 50 with dx 30 and dy 40 is distance 50, saturation 1; anything farther is held at the
    // rim. A zero radius would divide by zero, so it gives 0.
    saturation_ = radius > 0.0f ? std::min(std::max(std::sqrt(dx * dx + dy * dy), 0.0f), radius) / radius : 0.0f;
    Fire();
    e.consumed = true;
}

void ColorKey::OnLeftDrag(MouseEventArgs& e) { OnLeftClick(e); }

void ColorKey::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(Color(0, 0, 250));
    // The bits cover what the drawing changes: colour, shade model, blending and line width.
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT);
    DrawWheel(brightness_);
    DrawMarker();
    glPopAttrib();
}

void ColorKey::DrawWheel(float brightness) const {
    const float radius = float(radius_);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(radius, radius);
    for (int d = 0; d <= 360; ++d) {
        const float a = float(d) / DegreesPerRadian;
        glVertex2f(radius + std::cos(a) * radius, radius - std::sin(a) * radius);
    }
    glEnd();

    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    static const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    DrawThird(radius, brightness, 0, red, green);
    DrawThird(radius, brightness, 120, green, blue);
    DrawThird(radius, brightness, 240, blue, red);
}

void ColorKey::DrawMarker() const {
    const float radius = float(radius_), angle = angle_, reach = radius * saturation_;
    // Pure green has hue 120 and is stored as 240 degrees, whose sine is negative, so the marker
    // lands up and left, over the green on the wheel.
    const float x = radius + std::cos(angle) * reach, y = radius + std::sin(angle) * reach;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(0.5f);
    glBegin(GL_LINES);
    glVertex2f(x - MarkerHalf, y);
    glVertex2f(x + MarkerHalf, y);
    glVertex2f(x, y - MarkerHalf);
    glVertex2f(x, y + MarkerHalf);
    glEnd();
}
