/*
 * Builds the statistics form and keeps three things in step with its record list: the plot, the
 * scrolling rows and the four value labels. The constructor makes the widgets, wires them, lays
 * them out, prepares the save dialog and gives the plot its first ranges. After that, changes to
 * the list happen under `lock`, followed by RefreshView for the plot and RebuildList for the rows.
 * The histogram mode and the selected structure live outside the form as atomics, and OnUpdate
 * copies the mode back into the buttons.
 */
#include "volumeforms/statistics/VolumeStatisticsForm.h"

#include <algorithm>
#include <limits>

#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/root/SaveDirectory.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/HistogramLink.h"
#include "volumeforms/statistics/StatisticsState.h"

SharedSlot<VolumeStatisticsForm> TheStatisticsForm;

namespace {

// Pairs of text and pattern, each ended by a zero byte, the list by a
// second one.
String JsonFilter() {
    static const char filter[] = "JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0";
    // The length is passed because a string built from the pointer alone would stop at the first
    // zero byte, after "JSON Files (*.json)". sizeof counts the literal's implicit terminator too,
    // and that byte is the second zero that ends the list.
    return String(std::string(filter, sizeof(filter)));
}

std::shared_ptr<Label> MakeLabel(const char* name, const char* text, std::int32_t alignment) {
    auto label = std::make_shared<Label>(name, 0, 0, VolumeStatisticsForm::LabelWidth, text, alignment);
    label->textColor = VolumeStatisticsForm::LabelColor;
    return label;
}

Control::ControlPtr Row(std::initializer_list<Control::ControlPtr> items) {
    auto row = std::make_shared<HorizontalLayout>();
    for (const Control::ControlPtr& item : items) row->AddChild(item);
    return row;
}

// A std::map is sorted by key, so the first key is the smallest and the last the largest. An empty
// map gives 0.0, since begin() and rbegin() must not be dereferenced there.
String FirstKey(const std::map<double, double>& map) { return String(map.empty() ? 0.0 : map.begin()->first); }

String LastKey(const std::map<double, double>& map) { return String(map.empty() ? 0.0 : map.rbegin()->first); }

}  // namespace

VolumeStatisticsForm::VolumeStatisticsForm(String formName, int topValue, int leftValue, int widthValue,
                                           int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    // The order matters: Connect and LayOut dereference the widgets that MakeControls creates, and
    // RefreshView hands its ranges to histogramView.
    MakeControls();
    Connect();
    LayOut();
    MakeDialog();
    // The plot starts with the ranges of an empty list, so that a save
    // before the first record writes nothing.
    RefreshView();
}

VolumeStatisticsForm::~VolumeStatisticsForm() {
    buttonDifferential->changed.disconnect_all_slots();
    buttonCumulative->changed.disconnect_all_slots();
    buttonSave->click.disconnect_all_slots();
    buttonClear->click.disconnect_all_slots();
}

void VolumeStatisticsForm::MakeControls() {
    labelButtons_ = MakeLabel("LabelButtons", "Histogram Types: ", Label::AlignRight);
    buttonDifferential = std::make_shared<ToggleButton>("ButtonDifferential", 0, 0, "Differential");
    buttonCumulative = std::make_shared<ToggleButton>("ButtonCumulative", 0, 0, "Cumulative");
    buttonSave = std::make_shared<Button>("ButtonSave", 0, 0, "Save");
    buttonClear = std::make_shared<Button>("ButtonClear", 0, 0, "Clear");
    histogramView = std::make_shared<HistogramCollection>("HistogramView");
    statisticGroup = std::make_shared<VerticalControlGroup>("StatisticGroup", 0, 0, 0, 0, false);
    scrollList = std::make_shared<ScrollingControl>("ScrollList", 0, 0, 0, 0);
    // The group is the scrolling area's content for the form's whole life; RebuildList swaps the
    // group's children and leaves the group itself in place.
    scrollList->SetContent(statisticGroup);
    labelVolume = MakeLabel("LabelVolume", "Volume:", Label::AlignRight);
    labelVolumeValue = MakeLabel("LabelVolumeValue", "", Label::AlignLeft);
    labelMinDose = MakeLabel("LabelMinDose", "Min Dose:", Label::AlignRight);
    labelMinDoseValue = MakeLabel("LabelMinDoseValue", "", Label::AlignLeft);
    labelMaxDose = MakeLabel("LabelMaxDose", "Max Dose:", Label::AlignRight);
    labelMaxDoseValue = MakeLabel("LabelMaxDoseValue", "", Label::AlignLeft);
    labelMeanDose = MakeLabel("LabelMeanDose", "Mean Dose:", Label::AlignRight);
    labelMeanDoseValue = MakeLabel("LabelMeanDoseValue", "", Label::AlignLeft);
}

// The children end with the form (the document keeps it for the whole
// run), and the destructor disconnects in case one outlives it.
void VolumeStatisticsForm::Connect() {
    // Both mode handlers ignore the new check state and just store their mode. OnUpdate then
    // derives both checks from HistogramMode, so one button goes on as the other goes off.
    buttonDifferential->changed.connect(
        [](std::shared_ptr<CheckBox>, bool) { HistogramMode = HistogramModes::Differential; });
    buttonCumulative->changed.connect(
        [](std::shared_ptr<CheckBox>, bool) { HistogramMode = HistogramModes::Cumulative; });
    buttonSave->click.connect([this](std::shared_ptr<Button>) { OnSaveClicked(); });
    buttonClear->click.connect([this](std::shared_ptr<Button>) { Clear(); });
}

void VolumeStatisticsForm::LayOut() {
    const ControlPtr saveAndClear = Row({buttonSave, DefaultSpacer, buttonClear});
    const ControlPtr buttons = Row({labelButtons_, DefaultSpacer, buttonDifferential, DefaultSpacer, buttonCumulative,
                                    std::make_shared<AlignLayout>(AlignLayout::Right, saveAndClear)});
    auto values = std::make_shared<VerticalLayout>();
    for (const ControlPtr& item : {DefaultSpacer, Row({labelVolume, labelVolumeValue}), DefaultSpacer,
                                   Row({labelMinDose, labelMinDoseValue}), DefaultSpacer,
                                   Row({labelMaxDose, labelMaxDoseValue}), DefaultSpacer,
                                   Row({labelMeanDose, labelMeanDoseValue})})
        values->AddChild(item);
    const auto list =
        std::make_shared<BottomPriorityLayout>(std::make_shared<StretchFullLayout>(scrollList), values, 4);
    const auto plotAndList =
        std::make_shared<RightPriorityLayout>(std::make_shared<StretchFullLayout>(histogramView), list, 0);
    auto column = std::make_shared<VerticalLayout>();
    for (const ControlPtr& item : {buttons, DefaultSpacer, ControlPtr(plotAndList)}) column->AddChild(item);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // Applies the form's own bounds once more, now that there is content to lay out in them.
    SetBounds(top, left, width, height);
}

void VolumeStatisticsForm::MakeDialog() {
    saveDialog = std::make_shared<SaveFileDialog>();
    saveDialog->SetFilter(JsonFilter());
    saveDialog->SetTitle("Save DVH(s) As...");
    // The folder is read once, when the form is built; later saves reuse the same dialog object
    // without setting it again.
    saveDialog->SetFolder(GetSaveDirectory());
}

void VolumeStatisticsForm::OnUpdate() {
    // Read once into a local, so both buttons show the same mode even if a handler on the input
    // thread changes it between the two calls.
    const std::int32_t mode = HistogramMode;
    SetCheckBoxSilently(buttonDifferential, mode == HistogramModes::Differential);
    SetCheckBoxSilently(buttonCumulative, mode == HistogramModes::Cumulative);
    // Taken from the dialog at each update, so the button also recovers when the dialog closes
    // without a path being delivered to SaveHistograms.
    if (saveDialog) buttonSave->disabled = saveDialog->IsOpen();
}

void VolumeStatisticsForm::OnSaveClicked() {
    if (!saveDialog || saveDialog->IsOpen()) return;
    // The dialog's task shares the dialog, not the form.
    saveDialog->SetCallback([self = std::weak_ptr<VolumeStatisticsForm>(SharedAs<VolumeStatisticsForm>())](String path) {
        // The locked pointer keeps the form alive until SaveHistograms returns; if the form is
        // already gone, the chosen path is dropped.
        if (const std::shared_ptr<VolumeStatisticsForm> form = self.lock()) form->SaveHistograms(std::move(path));
    });
    saveDialog->Start(IsRemoteSession() ? GL::Window : nullptr);
    // Disables the button at once instead of at the next OnUpdate. Asking the dialog, rather than
    // storing true, leaves the button usable when the dialog did not open.
    buttonSave->disabled = saveDialog->IsOpen();
}

void VolumeStatisticsForm::SetValues(const String& volume, const String& minimum, const String& maximum,
                                     const String& mean) {
    labelVolumeValue->SetText(volume);
    labelMinDoseValue->SetText(minimum);
    labelMaxDoseValue->SetText(maximum);
    labelMeanDoseValue->SetText(mean);
}

// Stores the selection first, which needs no lock because it is atomic, and then looks for the
// figures under the lock. RemoveStructure and Clear call this with the lock already held, which
// works only because the mutex is recursive.
void VolumeStatisticsForm::SelectStructure(Element* structure) {
    StatisticsSelection = structure;
    if (!structure) {
        SetValues("", "", "", "");
        return;
    }
    std::lock_guard hold(lock);
    for (const std::shared_ptr<DoseVolumeHistogram>& record : histograms)
        if (record && record->structure == structure)
            SetValues(String(structure->GetVolume() / 1000.0) + " cm^3", FirstKey(record->differential) + " Gy",
                      LastKey(record->differential) + " Gy", String(record->mean) + " Gy");
}

void VolumeStatisticsForm::RemoveStructure(Element* structure) {
    {
        std::lock_guard hold(lock);
        const auto first = std::find_if(histograms.begin(), histograms.end(), [structure](const auto& record) {
            return record && record->structure == structure;
        });
        // Without a record of the structure, the selection, the plot and the rows stay as they
        // are.
        if (first == histograms.end()) return;
        // The structure of the record before the first one erased; none
        // when that was the first record.
        const std::shared_ptr<DoseVolumeHistogram> before = first == histograms.begin() ? nullptr : *std::prev(first);
        // Must be read before erase_if, which invalidates `first`. With records of B, A, C, A and
        // A selected, removing A picks B. A null entry just before the first match also leaves
        // nothing selected.
        Element* const previous = before ? before->structure : nullptr;
        std::erase_if(histograms, [structure](const auto& record) { return record && record->structure == structure; });
        // Runs after the erasure, so SelectStructure searches only the records that remain.
        if (structure == StatisticsSelection.load()) SelectStructure(previous);
    }
    // Both calls take the lock themselves and read the list as it is by then, including a record
    // that a producer appended in between.
    RefreshView();
    RebuildList();
}

void VolumeStatisticsForm::Clear() {
    {
        std::lock_guard hold(lock);
        histograms.clear();
        // Also empties the labels, as a null structure makes SelectStructure write four empty
        // texts.
        SelectStructure(nullptr);
    }
    RefreshView();
    RebuildList();
}

HistogramCollection::Records VolumeStatisticsForm::CopyHistograms() {
    std::lock_guard hold(lock);
    // The plot gets a list of its own, so a later append or clear does not reach it until
    // RefreshView runs again.
    return HistogramCollection::Records(histograms.begin(), histograms.end());
}

void VolumeStatisticsForm::RefreshView() {
    std::lock_guard hold(lock);
    // Starting values that the first record replaces: records spanning 1 to 50 and 3 to 62 give 1
    // to 62. With no records the minimum stays at the largest float and the maximum at 0, and
    // SaveHistograms writes nothing for a maximum of 0.
    double minimumDose = std::numeric_limits<float>::max(), maximumDose = 0.0, volumeScale = 0.0;
    for (const std::shared_ptr<DoseVolumeHistogram>& record : histograms) {
        if (!record) continue;
        minimumDose = std::min(minimumDose, record->minimumDose);
        maximumDose = std::max(maximumDose, record->maximumDose);
        // The scale is the largest product, not the product of the largest peak: peak 0.2 with
        // volume 3000 gives 600 and beats peak 0.5 with volume 1000, which gives 500.
        volumeScale = std::max(volumeScale, record->peak * record->volume);
    }
    if (!histogramView) return;
    histogramView->SetRanges(minimumDose, maximumDose, volumeScale);
    histogramView->SetHistograms(CopyHistograms());
}

void VolumeStatisticsForm::RebuildList() {
    std::lock_guard hold(lock);
    if (!statisticGroup) return;
    statisticGroup->ClearChildren();
    std::vector<ControlPtr> rows;
    for (const std::shared_ptr<DoseVolumeHistogram>& record : histograms) {
        // A record without a structure still counts towards the plot's ranges but gets no row,
        // since a row needs the structure's uid. The structure is dereferenced here, so its
        // records have to be removed before the element is destroyed.
        if (!record || !record->structure) continue;
        rows.push_back(std::make_shared<HistogramLink>("HistogramLink", record->structure->GetUid()));
        rows.push_back(SingleSpacer);
    }
    statisticGroup->AddItems(rows);
    // Held for the relayout only, and taken after `lock`. Code that already holds DrawLock must
    // not wait for `lock`, or the two threads could block each other.
    std::lock_guard drawing(DrawLock);
    statisticGroup->Relayout();
    Relayout();
    // The list's new height reaches the scrolling area only in a second pass.
    Relayout();
}
