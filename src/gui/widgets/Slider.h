#pragma once
// A horizontal or vertical track with a handle. Its state is a position in
// 0..1; bound to a float variable with a range, it writes the variable when
// the user moves it and follows the variable every frame. While the left
// button is held on it, the value is shown beside the pointer.
//
// Threads: clicks, drags and wheel steps (and the value signal) run on the
// mouse input thread, OnUpdate and drawing on the main thread. The position
// is atomic and the bound variable is read and written whole through
// atomic references; a bound variable must outlive the slider or be unbound
// first (Bind with no variable).
#include <atomic>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"
#include "gui/widgets/BoundField.h"

class Slider : public Control {
public:
    using ValueSignal = boost::signals2::signal<void(std::shared_ptr<Slider>, float)>;

    static constexpr int HorizontalEndCapPicture = 120;
    static constexpr int HorizontalTrackPicture = 122;
    static constexpr int HandlePicture = 119;
    static constexpr int VerticalEndCapPicture = 121;
    static constexpr int VerticalTrackPicture = 123;

    Slider(String name, int topValue, int leftValue, int widthValue, int heightValue, bool horizontalValue);
    ~Slider() override;

    // Stores the range and default; with a variable the position follows it.
    void Bind(float* variable, float defaultValueIn, float minimumIn, float maximumIn);
    // The same for a field of a live record or an atomic (BoundField.h).
    void Bind(FieldAccessor<float> field, float defaultValueIn, float minimumIn, float maximumIn);
    // Clamps to 0..1 (NaN gives 0), writes a bound variable, fires on request.
    void SetPosition(float x, bool fire);
    float GetPosition();
    // Not clamped and fires nothing.
    void SetValue(float x);
    float GetValue();

    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnUpdate() override;
    void OnDraw() override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;

    bool IsHorizontal() const { return horizontal_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    float GetDefaultValue() const { return defaultValue_; }

    ValueSignal valueChanged;

protected:
    // The handle's offset along the track from the track's start; beyond
    // the track by at most its length, whatever the position.
    int HandleOffset();
    // The end cap's extent along the track.
    int EndCapLength() const;
    // The track pictures and the handle.
    void DrawPictures();
    // The value beside the pointer while the left button is held on it.
    void DrawValueBox();

private:
    // The position the bound variable's value stands for; a zero range maps
    // every value to 0, so no NaN reaches the handle.
    float PositionOf(float value) const;
    // 0..1; NaN gives 0.
    static float ClampedPosition(float x);
    void FollowVariable();
    void WriteVariable(float position);
    void FireValue();

    std::atomic<float> position_{0.5f};
    BoundField<float> field_;
    std::atomic<float> defaultValue_{0.5f};
    std::atomic<float> minimum_{0.0f};
    std::atomic<float> maximum_{1.0f};
    const bool horizontal_;
    // The pictures of this slider's orientation.
    std::unique_ptr<TextureHandle> endCap_;
    std::unique_ptr<TextureHandle> track_;
    std::unique_ptr<TextureHandle> handle_;
};

// A slider drawn with a filled bar from the track's start to the handle.
class IncrementalSlider : public Slider {
public:
    using Slider::Slider;
    void OnDraw() override;
};
