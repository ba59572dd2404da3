#include "filters/registry/FilterForm.h"

#include <algorithm>

#include "filters/registry/FilterInterface.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/ParameterWidgets.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"

namespace {

int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

int LabelWidth(const std::vector<FilterParameter>& parameters) {
    int width = 0;
    for (const FilterParameter& parameter : parameters)
        width = std::max(width, (DefaultFont ? DefaultFont->GetTextWidth(parameter.name) : 0) + 10);
    return width;
}

}  // namespace

FilterForm::FilterForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false) {
    SetTitle("Enter Filter Configuration");
    // Opened from the volume list, which lies over the ordinary forms.
    zOrder = StandardFormZOrder;
    const int width = 4 * LineHeight(), height = 3 * LineHeight();
    startButton =
        std::make_shared<PictureButton>("ButtonStart", 0, 0, width, height, StartPicture, StartPicture, "Start");
    cancelButton =
        std::make_shared<PictureButton>("ButtonCancel", 0, 0, width, height, CancelPicture, CancelPicture, "Cancel");
    // The form owns the buttons, so their handlers never outlive it.
    startButton->click.connect([this](const std::shared_ptr<Button>&) { OnStart(); });
    cancelButton->click.connect([this](const std::shared_ptr<Button>&) { OnCancel(); });
}

FilterForm::~FilterForm() = default;

void FilterForm::SetFilter(const String& filterName, const String& volumeName) {
    Hide();
    ClearChildren();
    std::lock_guard formGuard(lock);
    FilterInterface* const chosen = FilterInterface::Find(filterName);
    filter = chosen;
    if (!chosen) return;

    for (FilterParameter& parameter : chosen->parameters)
        if (parameter.name == "Input") parameter.defaultValue = volumeName;
    const int labelWidth = LabelWidth(chosen->parameters);

    auto parametersLayout = std::make_shared<VerticalLayout>();
    {
        std::lock_guard drawGuard(DrawLock);
        ClearChildren();
        if (content) content->ClearChildren();
    }
    for (std::size_t i = 0; i < chosen->parameters.size(); ++i) {
        FilterParameter& parameter = chosen->parameters[i];
        const String prefix = filterName + String(static_cast<int>(i));
        auto row = std::make_shared<HorizontalLayout>();
        auto label = std::make_shared<Label>(prefix + ".Name", 0, 0, labelWidth, parameter.name, Label::AlignRight);
        label->SetTooltip(parameter.description);
        row->AddChild(label);
        row->AddChild(DefaultSpacer);
        const ParameterWidget made = MakeParameterWidget(parameter, prefix + ".Value");
        parameter.widget = made.widget;
        if (made.placed) row->AddChild(made.placed);
        std::lock_guard childGuard(ChildListLock);
        parametersLayout->AddChild(row);
        parametersLayout->AddChild(DefaultSpacer);
    }

    chosen->OnWidgetsCreated();

    auto buttons = std::make_shared<HorizontalLayout>();
    buttons->AddChild(startButton);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(cancelButton);
    {
        std::lock_guard drawGuard(DrawLock);
        auto root = std::make_shared<VerticalLayout>();
        root->AddChild(parametersLayout);
        root->AddChild(DefaultSpacer);
        root->AddChild(std::make_shared<AlignLayout>(AlignLayout::Right, buttons));
        content = root;
        content->AddToParent(SharedFromThis());
    }
    Relayout();
    Show(true);
}

void FilterForm::OnStart() {
    Hide();
    if (!GetFilter()) return;
    // The task holds the form weakly: a form gone before the drain runs
    // nothing.
    RenderTaskQueue::Post(
        [weak = std::weak_ptr<FilterForm>(SharedAs<FilterForm>())] {
            if (const std::shared_ptr<FilterForm> form = weak.lock()) Filter::Process(*form);
        },
        TaskName);
}

void FilterForm::OnCancel() { Hide(); }

void Filter::Process(FilterForm& form) {
    std::lock_guard formGuard(form.Lock());
    FilterInterface* const filter = form.GetFilter();
    if (!filter) return;
    ParameterMap map;
    for (const FilterParameter& parameter : filter->parameters)
        if (std::optional<String> value = ReadParameterValue(parameter)) map[parameter.name] = std::move(*value);

    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    const std::shared_ptr<ProgressBarForm> progress =
        MakeProgressBarForm("FilterTaskProgressBarForm", h / 2, w / 2 - w / 8);
    const ControlLifetime attached(GetLockedDocument(), progress);
    progress->SetMessage("Processing.... " + filter->name);
    progress->Show(true);
    RunFilterCallback(*filter, map);
}
