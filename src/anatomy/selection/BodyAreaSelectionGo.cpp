// "Finish" and the two tasks it posts, which write the tumour-mode choice
// into the document and start the scene on the main thread; and "Get Tumor
// Information".
#include <string>

#include "anatomy/selection/BodyAreaSelectionForm.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/Cursors.h"
#include "volume/bodyarea/CellTypes.h"
#include "volume/bodyarea/TumorStages.h"

namespace {

// The side of the body a "LeftRight" value names; -1 for none.
std::int32_t SideOf(const String& value) {
    // RefreshTumorList fills the side box with these exact words, as text and value alike, so the
    // spelling has to agree in both places. A value that is none of the three gives -1.
    if (value == "Left") return 0;
    if (value == "Right") return 1;
    if (value == "Midline") return 2;
    return -1;
}

}  // namespace

// The click picks which task to post; the toggles, boxes and body-area number are read later, when
// the task runs. The queued lambda holds a weak pointer, so a waiting task does not keep the form
// alive and does nothing if the form is gone by then.
void BodyAreaSelectionForm::OnFinish() {
    const std::weak_ptr<BodyAreaSelectionForm> weak = std::static_pointer_cast<BodyAreaSelectionForm>(GetShared());
    if (!GetSelectedTumor().empty())
        RenderTaskQueue::Post(
            [weak] {
                if (const auto form = weak.lock()) form->OnGoTumor();
            },
            GoTumorTask);
    else
        RenderTaskQueue::Post(
            [weak] {
                if (const auto form = weak.lock()) form->OnGoNoTumor();
            },
            GoNoTumorTask);
}

void BodyAreaSelectionForm::OnGoNoTumor() {
    LogBegin("Go Button (Only Body Area)");
    // Without a site the risk is 0 and both the target and the side are -1. For a female chest the
    // hook gets area 2 and {0, -1, -1, 1}.
    const TumorModeChoice choice{0, -1, -1, IsMale() ? 0 : 1};
    const std::int32_t area = bodyAreaNumber_;
    if (const BodyAreaSelectionHooks hooks = GetHooks(); hooks.startTumorMode) hooks.startTumorMode(area, choice);
    Hide();
    platform::SetMouseCursor(platform::kArrowCursor);
    LogEnd("Go Button (Only Body Area) (BodyArea=" + String(std::to_string(area)) + ")");
}

void BodyAreaSelectionForm::OnGoTumor() {
    LogBegin("Go Button (Tumor Selected)");
    const TumorStageTable stages = CopyTumorStages();
    const CellTypeTable cellTypes = CopyCellTypeNames();
    Log("TumorListSize=" + String(std::to_string(stages.size())));

    const bool male = IsMale(), female = IsFemale();
    const std::int32_t area = bodyAreaNumber_;
    const String tumor = GetSelectedTumor();
    // The side is taken by value because SideOf works on values; the other three are compared as
    // text with the records below.
    const String side = sideBox->GetSelectedValue(), cellType = cellTypeBox->GetSelectedText(),
                 tStage = tBox->GetSelectedText(), nStage = nBox->GetSelectedText();
    // A staging that matches no record still starts the body area.
    TumorModeChoice choice{0, 1, SideOf(side), male ? 0 : 1};
    for (const auto& [key, record] : stages) {
        const auto name = cellTypes.find(record.cellTypeId);
        const String recordCellType = name == cellTypes.end() ? String() : name->second;
        // The first matching record wins. Unlike the filter in RefreshTumorList, an empty choice
        // is no wildcard here: it matches just a record whose own field is empty. The side narrows
        // the match for "Midline" alone; left and right reach the scene through dataOrientation.
        if (((male && record.male) || (female && record.female)) && record.bodyArea == area && record.name == tumor &&
            !(side == "Midline" && record.midline != 1) && recordCellType == cellType &&
            record.tCategory == tStage && record.nCategory == nStage) {
            choice.globalRiskUid = record.riskUid;
            choice.targetUid = record.targetUid;
            break;
        }
    }
    if (const BodyAreaSelectionHooks hooks = GetHooks(); hooks.startTumorMode) hooks.startTumorMode(area, choice);
    Hide();
    platform::SetMouseCursor(platform::kArrowCursor);
    LogEnd("Go Button (Tumor Selected)");
}

void BodyAreaSelectionForm::OnTumorInformation() {
    const String tumor = GetSelectedTumor();
    if (tumor.empty()) {
        if (TheMessageBoxForm)
            TheMessageBoxForm->ShowMessage("Tumor Selection Error",
                                           "Please select a tumor before requesting lookup information for it.");
        return;
    }
    // The lookup goes by site name alone: the first record with that name supplies the uid,
    // whatever sex, area or staging is chosen.
    for (const auto& [key, record] : CopyTumorStages()) {
        if (record.name != tumor) continue;
        if (const BodyAreaSelectionHooks hooks = GetHooks(); hooks.setSelectedElement)
            hooks.setSelectedElement(record.targetUid);
        return;
    }
}
