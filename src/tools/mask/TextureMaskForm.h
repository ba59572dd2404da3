#pragma once
// The volume mask tool ("Volume Mask Tool"): brushes a volume's mask with a
// sphere or a cube, adding (showing more of the image) or subtracting
// (hiding more), resets it, initialises it from the threshold and saves it
// on "Finish". The brush is a scene-pointer handler; every brush sample is
// a render task ("TextureMaskForm::PerformMask") that launches one of the
// four mask programs on the main thread.
//
// Threads: SetVolume, OnScenePointer and the control handlers run on the
// mouse input thread; PerformMask, PerformClear and the volume's mask tasks
// on the main thread, in the order they were posted. What both sides read
// is atomic (mode, brush size, the shared mask settings) or behind the body
// area's own lock (the wand); the volume behind a small lock of its own.
#include <atomic>
#include <memory>
#include <mutex>

#include <glm/vec4.hpp>

#include "foundation/text/Color.h"
#include "gl/window/MouseEventArgs.h"
#include "tools/brush/BrushToolForm.h"
#include "tools/mask/MaskBrush.h"
#include "tools/mask/MaskStroke.h"

class BasicVolumeTexture;
class BodyArea;
class ColorExample;
class DropDownBox;
class Element;
class Label;
class PictureButton;
class PictureToggleButton;
class Slider;
class glComputeShader;

class TextureMaskForm : public BrushToolForm {
public:
    static constexpr int MaskOffPicture = 195;
    static constexpr int MaskOnPicture = 194;
    static constexpr int TrackerPicture = 164;
    static constexpr int AddPicture = 281;
    static constexpr int SubtractPicture = 197;
    static constexpr int ThresholdPicture = 198;
    static constexpr int ResetPicture = 172;
    static constexpr int FinishPicture = 177;
    static constexpr float DefaultBrushSize = 5.0f;
    static constexpr float StartOpacity = 0.4f;
    static constexpr const char* WandName = "Mask Wand";
    static constexpr const char* PerformMaskTask = "TextureMaskForm::PerformMask";
    static constexpr const char* PerformClearTask = "TextureMaskForm::PerformClear";
    static constexpr const char* CalcMaskTask = "BasicVolumeTexture::CalcMask";
    static constexpr const char* SaveMaskTask = "BasicVolumeTexture::SaveMask";

    // Hidden, "Sphere" chosen and both toggles checked without signals; the
    // four programs are made here, so a render context must be current.
    TextureMaskForm(String name, int top, int left, int width, int height);

    // Binds the form to the volume and shows it (only with a scene
    // controller).
    void SetVolume(const std::shared_ptr<BasicVolumeTexture>& volume);
    // The brush: moves the wand, and on a left click or drag posts the
    // samples and consumes the event. `world` is the picked scene point;
    // the brush takes its template point, whichever view sent the event.
    void OnScenePointer(MouseEventArgs& e, const glm::dvec4& world);

    // Render tasks, main thread.
    void PerformMask(const glm::dvec4& point);
    void PerformClear();

    void OnShapeChanged();
    void OnThreshold();
    void OnReset();
    void OnFinish();
    void OnEdgeColor();

    std::shared_ptr<BasicVolumeTexture> GetVolume() const;
    bool IsSubtracting() const { return subtract_.load(); }
    float GetBrushSize() const { return brushSize_.load(); }
    const MaskStroke& GetStroke() const { return stroke_; }
    // Which of the four programs a sample of that shape and mode uses.
    const std::shared_ptr<glComputeShader>& Program(mask::Shape shape, mask::Mode mode) const;

    std::shared_ptr<PictureToggleButton> enableMask;
    std::shared_ptr<PictureToggleButton> enableTracker;
    std::shared_ptr<PictureToggleButton> buttonAdd;
    std::shared_ptr<PictureToggleButton> buttonSubtract;
    std::shared_ptr<Label> labelShape;
    std::shared_ptr<DropDownBox> dropShape;
    std::shared_ptr<Label> labelSize;
    std::shared_ptr<Slider> sliderSize;
    std::shared_ptr<Label> labelOpacity;
    std::shared_ptr<Slider> sliderOpacity;
    std::shared_ptr<Label> labelColor;
    std::shared_ptr<ColorExample> currentColor;
    std::shared_ptr<PictureButton> buttonAuto;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<PictureButton> buttonFinish;

private:
    void MakeControls();
    void LayOut();
    // The wand's colour by the mode, its radius by the brush size and, when
    // given, its centre.
    void PaintWand(BodyArea& area, const glm::dvec3* centre = nullptr) const;
    void PostMask(const glm::dvec4& point);

    std::atomic<bool> subtract_{true};
    std::atomic<float> brushSize_{DefaultBrushSize};
    // Mouse thread only.
    MaskStroke stroke_;
    Element* wand_ = nullptr;
    // What the colour form edits while it is open.
    Color pickedColor_;
    mutable std::mutex volumeLock_;
    std::weak_ptr<BasicVolumeTexture> volume_;
    // Indexed by shape, then mode.
    std::shared_ptr<glComputeShader> programs_[2][2];
};
