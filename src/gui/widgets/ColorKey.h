#pragma once
// The colour wheel: hue by direction from the centre, saturation by
// distance, with a brightness and an opacity set from outside. Clicks and
// every drag event pick the point under the mouse and fire the colour.
//
// Threads: picks and the setters run on the mouse input thread, drawing on
// the main thread; the selection is kept in atomics.
#include <atomic>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/controls/Control.h"

// Hue in degrees (0 up to 360), saturation and value in 0..1.
struct HsvColor {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

// Channels in 0..1. Red wins ties for the largest channel over green, and
// green over blue; a black or grey colour has hue 0.
HsvColor RgbToHsv(float r, float g, float b);

class ColorKey : public Control {
public:
    using ColorSignal = boost::signals2::signal<void(std::shared_ptr<ColorKey>, Color)>;

    ColorKey(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ColorKey() override;

    void OnUpdate() override;
    void OnDraw() override;
    // Picks the point (clamped to the rim), fires and consumes; a consumed
    // event is left alone. A disabled wheel still picks.
    void OnLeftClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;

    Color GetColor() const;
    // Moves the selection to the colour; fires nothing.
    void SetColor(const Color& color);
    // Each stores the value and fires the colour.
    void SetBrightness(float value);
    void SetOpacity(float value);

    float GetAngle() const { return angle_; }
    float GetSaturation() const { return saturation_; }
    float GetBrightness() const { return brightness_; }
    float GetOpacity() const { return opacity_; }
    int GetRadius() const { return radius_; }

    ColorSignal colorChanged;

private:
    void Fire();
    void DrawWheel(float brightness) const;
    void DrawMarker() const;

    // Radians from the positive x axis towards positive y (clockwise on
    // screen, since y grows downwards).
    std::atomic<float> angle_{0.0f};
    // Distance from the centre as a fraction of the radius.
    std::atomic<float> saturation_{0.0f};
    std::atomic<float> brightness_{1.0f};
    std::atomic<float> opacity_{1.0f};
    const int radius_;
};
