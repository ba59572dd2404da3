#include "volumeforms/histograms/HistogramForm.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/controls/TreeState.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "volumeforms/histograms/HistogramControl.h"
#include "volumeforms/histograms/JointHistogramControl.h"
#include "volumeforms/histograms/Normalizations.h"

SharedSlot<HistogramForm> TheHistogramForm;

HistogramForm::HistogramForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    // The histogram filters are started from the volume list, a workspace
    // that raises itself over its band every frame: the results form is
    // seen only in the standard forms' band, like the filter form itself.
    zOrder = StandardFormZOrder;
    labelDescription_ = std::make_shared<Label>("LabelDescription", 0, 0, 0,
                                                "Histogram Results (Ranging from [0, 1]):", Label::AlignLeft);
    normalizations_ = std::make_shared<DropDownBox>("Normalizations", 0, 0, 250);
    // The keys in their order; nothing chosen, which reads as "None".
    for (const auto& row : ValueNormalizations()) normalizations_->AddItem({row.first, row.first, String(), false});
    // The drop-down is the form's child and goes with it; the choice
    // reaches the program's form through its slot.
    normalizations_->selectionChanged.connect([](std::shared_ptr<DropDownBox>, String key) {
        if (const std::shared_ptr<HistogramForm> form = TheHistogramForm.Get()) form->OnNormalizationChosen(key);
    });
    entropyHistogram_ = std::make_shared<HistogramControl>("EntropyHistogram", 0, 0, widthValue, heightValue);
    jointEntropyHistogram_ =
        std::make_shared<JointHistogramControl>("JointEntropyHistogram", 0, 0, widthValue, heightValue);
    // The layout is built by the first show.
}

HistogramForm::~HistogramForm() = default;

void HistogramForm::ShowHistogram(const Histogram& bins) {
    std::lock_guard hold(lock_);
    ShowHistogramLocked(bins, SelectedKey());
}

void HistogramForm::ShowJointHistogram(const std::vector<float>& values, std::int32_t side) {
    std::lock_guard hold(lock_);
    ShowJointHistogramLocked(values, side, SelectedKey());
}

void HistogramForm::OnNormalizationChosen(const String& key) {
    {
        std::lock_guard hold(lock_);
        if (!histogram_.empty()) {
            ShowHistogramLocked(Histogram(), key);
            return;
        }
    }
    // The joint re-show rebuilds its texture: on the main thread, at the next
    // frame. Posted without the form's lock, which the task takes.
    RenderTaskQueue::Post(
        [self = std::weak_ptr<HistogramForm>(SharedAs<HistogramForm>()), key] {
            if (const std::shared_ptr<HistogramForm> form = self.lock()) {
                std::lock_guard hold(form->lock_);
                // Whatever is held by then: a one-dimensional result that
                // arrived meanwhile is re-shown instead.
                form->ShowHistogramLocked(Histogram(), key);
            }
        },
        "HistogramForm::ShowJointHistogram");
}

void HistogramForm::ShowHistogramLocked(const Histogram& bins, const String& key) {
    if (bins.empty()) {
        if (histogram_.empty()) {
            ShowJointHistogramLocked(std::vector<float>(), 0, key);
            return;
        }
    } else {
        histogram_ = bins;
        jointHistogram_.clear();
        side_ = 0;
    }
    entropyHistogram_->Show(true);
    jointEntropyHistogram_->Hide();
    Rebuild(entropyHistogram_);
    const BinNormalization& normalize = FindBinNormalization(key);
    for (HistogramBin& bin : histogram_) bin = normalize(bin);
    entropyHistogram_->SetData(histogram_);
}

void HistogramForm::ShowJointHistogramLocked(const std::vector<float>& values, std::int32_t side, const String& key) {
    if (!values.empty()) {
        jointHistogram_ = values;
        side_ = side;
        histogram_.clear();
    }
    entropyHistogram_->Hide();
    jointEntropyHistogram_->Show(true);
    Rebuild(jointEntropyHistogram_);
    const ValueNormalization& normalize = FindValueNormalization(key);
    for (float& value : jointHistogram_) value = normalize(value);
    jointEntropyHistogram_->SetData(jointHistogram_, side_);
}

void HistogramForm::Rebuild(const std::shared_ptr<Control>& shown) {
    // Layout passes read the content under DrawLock.
    std::lock_guard drawing(DrawLock);
    UseChildren<Control>::ClearChildren();
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(labelDescription_);
    column->AddChild(DefaultSpacer);
    column->AddChild(normalizations_);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(shown));
    content = column;
    column->AddToParent(SharedFromThis());
    if (closeBox) AddChild(closeBox);
    Relayout();
}

String HistogramForm::SelectedKey() const { return normalizations_->GetSelectedText(); }

Histogram HistogramForm::GetHeldHistogram() const {
    std::lock_guard hold(lock_);
    return histogram_;
}

std::vector<float> HistogramForm::GetHeldJointHistogram() const {
    std::lock_guard hold(lock_);
    return jointHistogram_;
}

std::int32_t HistogramForm::GetHeldSide() const {
    std::lock_guard hold(lock_);
    return side_;
}

std::shared_ptr<HistogramForm> EnsureHistogramForm() {
    if (std::shared_ptr<HistogramForm> form = TheHistogramForm.Get()) return form;
    auto form = std::make_shared<HistogramForm>("HistogramForm", 200, 200, 536, 536);
    if (const std::shared_ptr<Control> document = GetLockedDocument()) document->AddChild(form);
    TheHistogramForm.Set(form);
    return form;
}

void PresentHistogram(const Histogram& bins) {
    const std::shared_ptr<HistogramForm> form = EnsureHistogramForm();
    form->ShowHistogram(bins);
    form->Show(true);
}

void PresentJointHistogram(const std::vector<float>& values, std::int32_t side) {
    const std::shared_ptr<HistogramForm> form = EnsureHistogramForm();
    form->ShowJointHistogram(values, side);
    form->Show(true);
}
