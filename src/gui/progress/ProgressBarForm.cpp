#include "gui/progress/ProgressBarForm.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"

namespace {

constexpr int FormWidth = 300;
constexpr int FirstCascadeStep = -10;
constexpr int LastCascadeStep = 10;

// The cascade step of the next form, in line heights. Tasks make their
// forms on their own threads, so taking a step is one locked operation.
int TakeCascadeStep() {
    static std::mutex lock;
    static int next = FirstCascadeStep;
    std::lock_guard hold(lock);
    const int step = next > LastCascadeStep ? FirstCascadeStep : next;
    next = step + 1;
    return step;
}

// The z-order of the next form: the first form gets 2.
std::int32_t TakeZOrder() {
    static std::atomic<std::int32_t> last{1};
    return ++last;
}

int LineHeight() { return DefaultFont->GetLineHeight(); }

}  // namespace

ProgressBarForm::ProgressBarForm(String formName, int topValue, int leftValue)
    : Form(std::move(formName), topValue, leftValue, FormWidth, 2 * LineHeight() + 50, false) {
    const int offset = TakeCascadeStep() * LineHeight();
    SetPosition(topValue + offset, leftValue + offset);
    zOrder = TakeZOrder();
    SetTitle("Loading, Please Wait...");
    bar = std::make_shared<ProgressBarControl>("Progress");
    AddChild(bar);
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchFullLayout>(bar));
    content = column;
    Relayout();
}

ProgressBarForm::~ProgressBarForm() = default;

void ProgressBarForm::Show(bool bringToFront) {
    if (const std::shared_ptr<Control> root = GetLockedDocument()) {
        const ControlPtr self = GetShared();
        // One hold of the list lock, so no reader sees the form missing; it
        // is released before Form::Show takes DrawLock. Appending first makes
        // the form a child in any case; the move then takes out every entry
        // of it and puts one back at the front.
        std::lock_guard lock(ChildListLock);
        root->AddChild(self);
        root->MoveToFront(self);
    }
    Form::Show(bringToFront);
}

void ProgressBarForm::SetMessage(const String& message) {
    if (!bar) return;
    bar->SetMessage(message);
    // Before the window is sized the GUI has no width to wrap by.
    const int wanted = bar->GetWidth() + 20;
    const int screenWidth = GL::ScaledCellWidth;
    SetWidth(std::max(GetWidth(), screenWidth > 0 ? wanted % screenWidth : wanted));
    Relayout();
}

void ProgressBarForm::ResetProgress() {
    if (bar) {
        bar->SetTotal(0);
        bar->Reset();
    }
    Show(true);
}

std::shared_ptr<ProgressBarForm> MakeProgressBarForm(String name, int topValue, int leftValue) {
    return std::make_shared<ProgressBarForm>(std::move(name), topValue, leftValue);
}
