#pragma once
// The volume visualisation form, "Volume Visualization": the confocal band
// and the near plane, one clip plane given by a body direction and an
// amount, the four rendering switches, the normals' influence, the active
// volume and its visibility, and below them the transfer-function editor of
// the selected volume ("HistogramView").
//
// The form owns none of these values. Its sliders and toggles are bound to
// the live draw settings and re-bound in every frame, so they follow
// presets, loaded documents and the VR mode; the clip plane is written by
// the clip handlers; the selected volume and its hidden flag belong to the
// scene controller's scan set, found afresh by every frame and handler.
//
// Threads: the per-frame update and the volume-list refill (on
// VolumeTexture::TexturesModifiedSignal) run on the main thread; the
// handlers of the controls on the mouse input thread; Ctrl+F8 on the main
// thread under the hot-key manager's lock. The clip amount is an atomic
// both threads use; everything else lives in the draw settings (changed
// through CurrentSettings.Update) or in the volume set, behind its locks.
#include <atomic>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "gui/keys/HotkeyManager.h"

class CheckBox;
class DropDownBox;
class Label;
class LeftButton;
class RightButton;
class Slider;
class ToggleButton;
class WindowHistogram;

class WindowingForm : public Form {
public:
    // The editor is made this much narrower than the form, and this high,
    // then stretched over the rest of the form.
    static constexpr int EditorWidthLess = 180;
    static constexpr int EditorHeight = 150;
    // Added to the clip amount so that an amount of 0 still cuts just
    // inside the volume: single-precision machine epsilon.
    static constexpr double ClipAmountEpsilon = 1.1920929e-7;
    static constexpr float ClipAmountMinimum = -0.75f;
    static constexpr float ClipAmountMaximum = 0.75f;
    static constexpr float NormalInfluenceDefault = 0.15f;

    // Hidden; registers Ctrl+F8 and listens for changes of the volume sets.
    WindowingForm(String name, int top, int left, int width, int height);
    ~WindowingForm() override;

    // Per frame, main thread: re-binds every slider and toggle, the two
    // labels, the volume box's selection and enablement and the clip box.
    // Skipped without scene controller, body area, scan set or editor.
    void OnUpdate() override;

    // Refills the volume box from the scan set: "1) name" with value "0", ...
    void FillVolumeList();
    // A choice of the volume box: its value becomes the selected index.
    void OnVolumeChosen(const String& value);
    // A choice of the clip box or a move of the clip amount.
    void OnClipChanged();
    // The next and the previous volume of the scan set, wrapping; Previous
    // with no volume selected selects the last one.
    void SelectNextVolume();
    void SelectPreviousVolume();
    // The selected volume's hidden flag := not checked.
    void SetActiveVolumeVisible(bool checked);

    // Ctrl+F8: toggles the program's windowing form (ActiveWindowingForm)
    // and brings it to the front.
    static void OnToggleHotkey(HotkeyManager::HotkeyInfo& info, unsigned count);

    float GetClipAmount() const { return clipAmount_.load(); }
    // The clip direction the clip handler acted on last, one for the whole
    // program: -1 at start, so the first clip change always resets the
    // amount. Forget puts it back to -1, as a new run starts.
    static int GetLastClipDirection();
    static void ForgetLastClipDirection();

    // Its controls, for those who inspect them.
    std::shared_ptr<Label> labelConfocal;
    std::shared_ptr<ToggleButton> toggleConfocal;
    std::shared_ptr<Slider> sliderConfocal;
    std::shared_ptr<Label> labelNearPlane;
    std::shared_ptr<ToggleButton> toggleNearPlane;
    std::shared_ptr<Slider> sliderNearPlane;
    std::shared_ptr<Label> clipLabel;
    std::shared_ptr<DropDownBox> clipDirection;
    std::shared_ptr<Slider> clipAmount;
    std::shared_ptr<ToggleButton> toggleUseLuminance;
    std::shared_ptr<ToggleButton> toggleUseNormals;
    std::shared_ptr<ToggleButton> toggleUsePreInt;
    std::shared_ptr<ToggleButton> toggleUseStipple;
    std::shared_ptr<Label> labelNormalInfluence;
    std::shared_ptr<Slider> sliderNormalInfluence;
    std::shared_ptr<Label> labelActiveVolume;
    std::shared_ptr<RightButton> buttonNext;
    std::shared_ptr<LeftButton> buttonPrev;
    std::shared_ptr<ToggleButton> toggleActiveVolumeVisible;
    std::shared_ptr<DropDownBox> dropDownSelectVolume;
    std::shared_ptr<WindowHistogram> editor;

private:
    void MakeControls(int width);
    void LayOut();
    void Connect();
    // The bindings of the per-frame update, with the sliders' ranges from
    // the scene size L.
    void BindSettings(double sceneSize);

    std::atomic<float> clipAmount_{0.5f};
    std::vector<boost::signals2::scoped_connection> connections_;
};
