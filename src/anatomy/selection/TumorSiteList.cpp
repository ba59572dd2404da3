// The tumour page: the site list and the four staging boxes, rebuilt from
// the tumour-stage table whenever a choice changes.
#include <algorithm>
#include <map>
#include <vector>

#include "anatomy/selection/BodyAreaSelectionForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ListItemControl.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/bodyarea/CellTypes.h"
#include "volume/bodyarea/TumorStages.h"

namespace {

using ControlPtr = Control::ControlPtr;

constexpr const char* kMidline = "Midline";

// The box's enabled flag from whether its predecessor leaves it a choice.
void SetEnabled(DropDownBox& box, bool enable) {
    if (enable)
        box.Enable();
    else
        box.Disable();
}

// The same string serves as text and value, which lets OnGoTumor read the side by value. Empty
// strings are dropped, and a text shared by several records is offered once.
void AddOption(DropDownBox& box, const String& text) {
    if (!text.empty()) box.AddUniqueItem(DropDownItem{text, text, String(), false});
}

// Sorts by text ignoring case; the selected entry stays selected.
void SortKeepingSelection(DropDownBox& box) {
    const String selected = box.GetSelectedText();
    box.SortByText();
    if (!selected.empty()) box.SelectText(selected, false);
}

// An id without a name gives an empty string, which AddOption then leaves out of the box.
String LookUp(const CellTypeTable& names, std::int32_t id) {
    const auto found = names.find(id);
    return found == names.end() ? String() : found->second;
}

}  // namespace

// The order matters: each line reads the disabled flag the line before has just set. With no
// tumour selected the side box goes off, and the other three follow even if they still hold a
// selection.
void BodyAreaSelectionForm::Cascade() {
    SetEnabled(*sideBox, !GetSelectedTumor().empty());
    SetEnabled(*cellTypeBox, !sideBox->GetSelectedText().empty() && !sideBox->disabled);
    SetEnabled(*tBox, !cellTypeBox->GetSelectedText().empty() && !cellTypeBox->disabled);
    SetEnabled(*nBox, !tBox->GetSelectedText().empty() && !tBox->disabled);
}

void BodyAreaSelectionForm::RefreshTumorList() {
    Cascade();
    // The choices are remembered before the boxes change, both to filter the records and to tell
    // further down whether an automatic selection is new.
    const String tumor = GetSelectedTumor();
    const String side = sideBox->GetSelectedText(), cellType = cellTypeBox->GetSelectedText(),
                 tStage = tBox->GetSelectedText(), nStage = nBox->GetSelectedText();

    // Boxes on show keep their options, and the loop below just adds to them. Stale options go
    // away because the handlers clear the dependent boxes before they call this method.
    tumorList->ClearChildren();
    for (const std::shared_ptr<DropDownBox>& box : StagingBoxes())
        if (box->IsHidden()) box->Clear();

    // The site map below points into this copy, so it must live until the list entries are made.
    const TumorStageTable stages = CopyTumorStages();
    const CellTypeTable cellTypes = CopyCellTypeNames();
    const bool male = IsMale(), female = IsFemale();
    const std::int32_t area = bodyAreaNumber_;
    // The first record by key represents its site name.
    std::map<String, const TumorStage*> sites;
    for (const auto& [key, record] : stages) {
        if ((male && record.male == 0) || (female && record.female == 0) || record.bodyArea != area) continue;
        // The site is added before the staging filter, so the list keeps showing the other sites
        // of the area after one is selected. The filter narrows just the options, and an empty
        // choice there lets records through.
        sites.emplace(record.name, &record);
        const String recordCellType = LookUp(cellTypes, record.cellTypeId);
        if ((!tumor.empty() && tumor != record.name) || (side == kMidline && record.midline != 1) ||
            (!cellType.empty() && cellType != recordCellType) || (!tStage.empty() && tStage != record.tCategory) ||
            (!nStage.empty() && nStage != record.nCategory))
            continue;
        if (record.sided) {
            AddOption(*sideBox, "Right");
            AddOption(*sideBox, "Left");
        }
        if (record.midline) AddOption(*sideBox, kMidline);
        AddOption(*cellTypeBox, recordCellType);
        AddOption(*tBox, record.tCategory);
        AddOption(*nBox, record.nCategory);
    }
    for (const std::shared_ptr<DropDownBox>& box : StagingBoxes()) SortKeepingSelection(*box);

    // The map holds the site names in ascending byte order.
    std::vector<ControlPtr> entries;
    const auto self = std::static_pointer_cast<BodyAreaSelectionForm>(GetShared());
    // The form owns the list and its entries, so a shared pointer in the click handler would form
    // a cycle and keep the form alive for good.
    const std::weak_ptr<BodyAreaSelectionForm> weak = self;
    for (const auto& [name, record] : sites) {
        auto entry = std::make_shared<ListItemControl>("TumorSite_" + String(std::to_string(record->riskUid)), name,
                                                       String(std::to_string(record->targetUid)), name == tumor);
        entry->click.connect(Label::ClickSignal::slot_type([weak](const std::shared_ptr<Label>& clicked) {
                                 if (const auto form = weak.lock()) form->OnTumorSiteClicked(clicked);
                             }).track_foreign(weak));
        entries.push_back(std::move(entry));
        entries.push_back(SingleSpacer);
    }
    tumorList->AddItems(entries);
    RelayoutList();

    // Without a body area the pass ends here, before any placeholder or automatic selection is put
    // into the boxes.
    if (area < 0) {
        Cascade();
        return;
    }
    // Each handler below rebuilds the list before this pass goes on.
    if (sideBox->GetCount() == 1) {
        // If "Midline" is the one option and nothing was selected, side is empty and the texts
        // differ, so OnSideChanged starts a nested pass. That pass remembers "Midline", finds no
        // difference and goes on to the next box.
        sideBox->SelectFirst(false);
        if (sideBox->GetSelectedText() != side) OnSideChanged();
    }
    const auto settle = [](DropDownBox& box, const String& remembered, void (BodyAreaSelectionForm::*changed)(),
                           BodyAreaSelectionForm& form) {
        // The placeholder brings an empty box to one item, so the next test selects it like a
        // single real option.
        if (!box.IsHidden() && box.GetCount() == 0) box.AddItem(DropDownItem{Placeholder, "0", String(), false});
        if (box.GetCount() == 1) {
            box.SelectFirst(false);
            if (changed && box.GetSelectedText() != remembered) (form.*changed)();
        }
    };
    settle(*cellTypeBox, cellType, &BodyAreaSelectionForm::OnCellTypeChanged, *this);
    settle(*tBox, tStage, &BodyAreaSelectionForm::OnTStageChanged, *this);
    // No box depends on this one, so there is no handler to call.
    settle(*nBox, nStage, nullptr, *this);
    // A single option leaves nothing to pick. This does not lock the boxes after it, because
    // Cascade sets the flags afresh from the choices at the start of the next pass.
    for (const std::shared_ptr<DropDownBox>& box : StagingBoxes())
        if (box->GetCount() == 1) box->Disable();
}

// The later boxes are emptied because their options were gathered for the old side; the side box
// keeps its own, so the user can still switch.
void BodyAreaSelectionForm::OnSideChanged() {
    cellTypeBox->Clear();
    tBox->Clear();
    nBox->Clear();
    RefreshTumorList();
}

void BodyAreaSelectionForm::OnCellTypeChanged() {
    tBox->Clear();
    nBox->Clear();
    RefreshTumorList();
}

void BodyAreaSelectionForm::OnTStageChanged() {
    nBox->Clear();
    RefreshTumorList();
}

void BodyAreaSelectionForm::OnNStageChanged() { RefreshTumorList(); }

void BodyAreaSelectionForm::OnTumorSiteClicked(const std::shared_ptr<Label>& entry) {
    if (!entry) return;
    SetSelectedTumor(entry->GetText());
    // The side box is emptied too, since its options belonged to the site selected before.
    for (const std::shared_ptr<DropDownBox>& box : StagingBoxes()) box->Clear();
    RefreshTumorList();
}
