#include "filters/registry/FilterForm.h"

#include <algorithm>
#include <vector>

#include "filters/registry/FilterInterface.h"
#include "filters/registry/FilterMemoryBound.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "filters/registry/ParameterWidgets.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/frames/OpaqueDrawing.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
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

// A run still going would add its result to a scene that is being taken
// down.
FilterForm::~FilterForm() { FilterTask::Abandon(); }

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
    // Sized to this filter's rows: the form never keeps the size of a
    // longer one before it.
    {
        std::lock_guard drawGuard(DrawLock);
        SetBounds(top, left, 0, 0);
    }
    Show(true);
}

void FilterForm::Draw() {
    // Opaque over the scene and the volume list: the rows' values must be
    // read against a plain background.
    const OpaqueDrawing opaque;
    Form::Draw();
}

void FilterForm::OnStart() {
    Hide();
    if (!GetFilter()) return;
    if (FilterTask::IsRunning()) {
        ShowFilterMessage(FilterTask::BusyCaption, FilterTask::BusyMessage);
        return;
    }
    if (!ConfirmInputMemory()) return;
    // The task holds the form weakly: a form gone before the drain runs
    // nothing.
    RenderTaskQueue::Post(
        [weak = std::weak_ptr<FilterForm>(SharedAs<FilterForm>())] {
            if (const std::shared_ptr<FilterForm> form = weak.lock()) Filter::Process(*form);
        },
        TaskName);
}

void FilterForm::OnCancel() { Hide(); }

bool FilterForm::ConfirmInputMemory() {
    ParameterMap inputs;
    {
        std::lock_guard formGuard(lock);
        FilterInterface* const chosen = filter.load();
        if (!chosen) return false;
        for (const FilterParameter& parameter : chosen->parameters)
            if (parameter.type == FilterParameter::Volume)
                if (std::optional<String> value = ReadParameterValue(parameter)) inputs[parameter.name] = *value;
    }
    // Every volume the filter reads ("Input", "Input 1", "Input 2", ...):
    // the result is the size of its input (the down-sampling filter's is
    // smaller), so the inputs stand for what the run allocates.
    std::vector<BasicVolumeTexture::Pointer> found;
    for (const auto& [name, value] : inputs)
        if (BasicVolumeTexture::Pointer input = FindFilterInput(inputs, name, true)) found.push_back(std::move(input));
    if (found.empty()) return true;
    std::vector<const BasicVolumeTexture*> volumes;
    for (const BasicVolumeTexture::Pointer& input : found) volumes.push_back(input.get());
    return FilterMemoryBound::ConfirmResultMemory(FilterMemoryBound::EstimatedRunBytes(volumes));
}

void Filter::Process(FilterForm& form) {
    FilterInterface* filter = nullptr;
    ParameterMap map;
    {
        // Only the widgets are read under the form lock: the run itself may
        // last minutes, in which the form may be set up for the next one.
        std::lock_guard formGuard(form.Lock());
        filter = form.GetFilter();
        if (!filter) return;
        for (const FilterParameter& parameter : filter->parameters)
            if (std::optional<String> value = ReadParameterValue(parameter)) map[parameter.name] = std::move(*value);
    }
    if (!FilterTask::Start(*filter, map)) ShowFilterMessage(FilterTask::BusyCaption, FilterTask::BusyMessage);
}
