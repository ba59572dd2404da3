// The colour form's binding: Open, the live example, Save and Cancel, and
// its place among the root's standard forms. The controls and their layout
// are made in ColorFormParts.cpp.
#include "gui/colour/ColorForm.h"
#include "gui/controls/ZOrderBands.h"

#include <algorithm>

#include "gl/view/Viewport.h"
#include "gui/root/HeadControl.h"
#include "gui/widgets/ColorKey.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/ColorVariable.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

std::shared_ptr<ColorForm> TheColorForm;

namespace {

// The colour form's row among the root's standard forms.
constexpr int ColorFormPlace = 2;

const Color NoVariableColor(0, 0, 0, 255);

}  // namespace

// The old swatch holds the colour to go back to and the example swatch the current pick, so Open,
// Save and Cancel need no separate colour fields.
ColorForm::ColorForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    zOrder = StandardFormZOrder;
    // MakeControls comes first because the steps after it dereference the parts it creates.
    MakeControls();
    Connect();
    brightnessSlider->SetPosition(1.0f, false);
    LayOut();
}

ColorForm::~ColorForm() = default;

void ColorForm::Open(Color* variable, std::function<void(Color)> onSaved) {
    {
        std::lock_guard hold(bindingLock_);
        // The earlier binding ends as its close box would end it.
        if (bindingActive_) CancelHeld();
        // Replaced only after the cancel above, because CancelHeld puts the earlier colour back
        // through variable_.
        variable_ = variable;
        if (variable) {
            const Color current = LoadColor(variable);
            oldSwatch->color = current;
            exampleSwatch->color = current;
        } else {
            // Without a variable only the old swatch changes. The example keeps the colour it last
            // showed, and the wheel below starts from that.
            oldSwatch->color = NoVariableColor;
        }
        wheel->SetColor(exampleSwatch->color);
        brightnessSlider->SetPosition(wheel->GetBrightness(), false);
        opacitySlider->SetPosition(wheel->GetOpacity(), false);
        if (onSaved) connections_.emplace_back(changed.connect(std::move(onSaved)));
        bindingActive_ = true;
    }
    KeepInsideGui();
    Show(true);
}

void ColorForm::SetExample(const Color& colour) {
    exampleSwatch->color = colour;
    redLabel->SetText(String(int(colour.r)));
    greenLabel->SetText(String(int(colour.g)));
    blueLabel->SetText(String(int(colour.b)));
    if (Color* variable = variable_) StoreColor(variable, colour);
}

void ColorForm::Save() {
    Hide();
    Color chosen;
    std::vector<boost::signals2::scoped_connection> saved;
    {
        std::lock_guard hold(bindingLock_);
        chosen = exampleSwatch->color;
        SetExample(chosen);
        bindingActive_ = false;
        // Moved out, the callbacks stay connected until saved is destroyed, after the signal has
        // fired. A callback that reopens the form adds its connection to connections_, which that
        // clean-up does not touch.
        saved = std::move(connections_);
        connections_.clear();
    }
    // Outside the lock: a callback may open the form again.
    changed(chosen);
    // Leaving scope drops the callbacks just called.
}

void ColorForm::Cancel() {
    std::lock_guard hold(bindingLock_);
    CancelHeld();
}

// The caller must hold bindingLock_. The mutex is not recursive, so Open, which already holds it,
// comes here instead of calling Cancel.
void ColorForm::CancelHeld() {
    connections_.clear();
    bindingActive_ = false;
    SetExample(oldSwatch->color);
}

// Moves the form back by its overhang, but not past 0. On a GUI 1000 high, a form 600 high at top
// 500 moves to 400; one 1200 high would get -200 and is set to 0.
void ColorForm::KeepInsideGui() {
    const int screenWidth = GL::ScaledCellWidth, screenHeight = GL::ScaledCellHeight;
    int t = top, l = left;
    if (t + int(height) > screenHeight) t = screenHeight - height;
    if (l + int(width) > screenWidth) l = screenWidth - width;
    SetTop(std::max(t, 0));
    SetLeft(std::max(l, 0));
}

void InstallColorForm() {
    HeadControl::RegisterStandardForm(ColorFormPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        auto form = std::make_shared<ColorForm>("ColorForm", guiHeight / 4, guiWidth / 4, 100, 100);
        TheColorForm = form;
        // The weak pointer keeps the opener from owning the form; once the form is gone, a call
        // does nothing.
        SetColorFormOpener([weak = std::weak_ptr<ColorForm>(form)](Color* variable, std::function<void(Color)> onSaved) {
            if (const std::shared_ptr<ColorForm> f = weak.lock()) f->Open(variable, std::move(onSaved));
        });
        return form;
    });
}
