// What the main controls panel does every frame: the tool toggles' sync,
// the bindings renewed, the enabled states, the title.
#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/text/VectorText.h"
#include "gl/view/Camera.h"
#include "gl/view/ViewFractions.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/controls/GuiColors.h"
#include "gui/widgets/ButtonLook.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/elements/ElementDrawState.h"
#include "volumeforms/controls/OpacityForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

// Zoom2D's x or y: the stretch sliders bind one component each.
template <int Axis>
FieldAccessor<float> Zoom2DField() {
    // Axis is fixed at compile time, so each stretch slider gets its own pair of lambdas. Both
    // ignore the context pointer and go to CurrentSettings directly.
    return {[](void*) { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Zoom2D[Axis]; }); },
            [](void*, float value) { CurrentSettings.Update([value](CurrentDrawSettings& s) { s.Zoom2D[Axis] = value; }); },
            &CurrentSettings};
}

// Flip2D's y: the prone view.
FieldAccessor<bool> ProneField() {
    // The cast fixes the lambda's return type to bool, whatever type the components of Flip2D
    // have.
    return {[](void*) { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return bool(s.Flip2D.y); }); },
            [](void*, bool value) { CurrentSettings.Update([value](CurrentDrawSettings& s) { s.Flip2D.y = value; }); },
            &CurrentSettings};
}

// The axial slices' wireframe switch, which the structures' drawing reads.
FieldAccessor<bool> AxialWireframeField() {
    // The switch sits behind two functions, with no object at hand whose address could serve as
    // context. A static gives an address that stays the same at each frame's bind and differs from
    // &CurrentSettings.
    static int context = 0;
    return {[](void*) { return elementdrawing::IsWireframe(); },
            [](void*, bool value) { elementdrawing::SetWireframe(value); }, &context};
}

// An empty slot counts as not shown, so callers may pass the result of Get() unchecked.
bool IsShown(const Control::ControlPtr& form) { return form && !form->IsHidden(); }

void SetEnabled(Control& control, bool enabled) {
    if (enabled)
        control.Enable();
    else
        control.Disable();
}

}  // namespace

// With coordinates on, the result reads "Controls - (Clicked: p) [Hovered: q]", where p and q are
// the two positions as PointText writes them.
String OpacityForm::MakeTitle(bool showCoordinates) {
    String title = "Controls";
    if (!showCoordinates) return title;
    title += " - (Clicked: ";
    title += PointText(glm::dvec3(BodyArea::GetClickPosition()));
    title += ") [Hovered: ";
    title += PointText(glm::dvec3(BodyArea::GetHoverPosition()));
    title += "]";
    return title;
}

// The order matters: mainViewExists_ is set before BindSettings reads it, and the tool toggles are
// synced even in a frame that skips the bindings.
void OpacityForm::OnUpdate() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !synk->GetBodyArea()) {
        // Not even MinimalForm's update: the form stays hidden until the
        // document shows it again.
        Hide();
        return;
    }
    // The handlers on the mouse input thread may not look into the camera
    // map; they read what this frame saw.
    mainViewExists_ = Camera::FindOrInsert("MainView") != nullptr;

    SyncToolToggles();
    // Both slots must be filled before anything is bound. Until then the sliders and view switches
    // keep the state they had, while the tool toggles and the title still follow.
    if (ActiveKeyAlignForm.Get() && TheVolumeListForm.Get()) {
        BindSettings();
        UpdateEnabledStates();
    }
    const bool showCoordinates = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.ShowCoordinates; });
    const String title = MakeTitle(showCoordinates);
    // The text is built every frame but set only when it differs, so an unchanged title costs one
    // comparison.
    if (GetText() != title) SetTitle(title);

    MinimalForm::OnUpdate();
    // MinimalForm's update lets a detached form be resized; this one never is.
    resizableLeft = resizableRight = resizableTop = resizableBottom = false;
}

void OpacityForm::BindSettings() {
    linked->Bind(LiveField<&CurrentDrawSettings::Zoom2DLinked>(CurrentSettings), false);
    horizontalSlider->Bind(Zoom2DField<0>(), 1.0f, 0.0f, 2.0f);
    verticalSlider->Bind(Zoom2DField<1>(), 1.0f, 0.0f, 2.0f);

    // Distance and roll are not bound to a settings field: their positions are taken from the
    // view's zoom and rotation fractions each frame. Without the main view's camera both sliders
    // stay where they were.
    if (mainViewExists_) {
        centerDistanceSlider->SetPosition(float(GetViewZoomFraction()), false);
        sliderRoll->SetPosition(float(GetViewRotationFraction()), false);
    }

    leftSlider->Bind(LiveField<&CurrentDrawSettings::Opacity2DBezierLeft>(CurrentSettings), 0.5f, 0.0f, 1.0f);
    rightSlider->Bind(LiveField<&CurrentDrawSettings::Opacity2DBezierRight>(CurrentSettings), 0.5f, 0.0f, 1.0f);
    leftScanSlider->Bind(LiveField<&CurrentDrawSettings::Opacity2DScanLeft>(CurrentSettings), 1.0f, 0.0f, 1.0f);
    rightScanSlider->Bind(LiveField<&CurrentDrawSettings::Opacity2DScanRight>(CurrentSettings), 1.0f, 0.0f, 1.0f);
    opacity3DBezier->Bind(LiveField<&CurrentDrawSettings::Opacity3DBezier>(CurrentSettings), 0.75f, 0.0f, 1.0f);
    opacity3DScan->Bind(LiveField<&CurrentDrawSettings::Opacity3DScan>(CurrentSettings), 0.04f, 0.0f, 1.0f);

    buttonUseMouseWheel->Bind(LiveField<&CurrentDrawSettings::EnableMouseScroll>(CurrentSettings), false);
    button2D->Bind(LiveField<&CurrentDrawSettings::Enabled2D>(CurrentSettings), false);
    button3D->Bind(LiveField<&CurrentDrawSettings::Enabled3D>(CurrentSettings), false);
    buttonWireframe->Bind(AxialWireframeField(), false);
    buttonProne->Bind(ProneField(), false);
}

// Two rules apply. The 2D and 3D switches are locked while the key-align form or the volume list
// is shown, and the controls of the 2D template work if 2D is on or one of those forms is shown.
void OpacityForm::UpdateEnabledStates() {
    const bool formShown = IsShown(ActiveKeyAlignForm.Get()) || IsShown(TheVolumeListForm.Get());
    SetEnabled(*button2D, !formShown);
    SetEnabled(*button3D, !formShown);

    const bool enabled2D = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Enabled2D; });
    // For example, with Enabled2D off and the volume list shown, the stretch and rotation sliders
    // stay usable although button2D itself is disabled. With both off they are disabled.
    const bool usable = enabled2D || formShown;
    for (Control* control : {static_cast<Control*>(buttonProne.get()), static_cast<Control*>(horizontalSlider.get()),
                             static_cast<Control*>(verticalSlider.get()), static_cast<Control*>(linked.get()),
                             static_cast<Control*>(rotationSlider.get())})
        SetEnabled(*control, usable);
    // The labels are not disabled themselves; their colour alone shows the state of the controls
    // beside them.
    const Color text = usable ? DefaultForegroundColor : ButtonLook::CaptionDisabled;
    for (Label* label : {rotationLabel.get(), horizontalSliderLabel.get(), verticalSliderLabel.get(), linkedLabel.get()})
        label->textColor = text;
}
