#pragma once
// The body-area selection form on the tiny phantom's tumour tables, with
// recording hooks in place of the document: which packages count as
// installed, what the tumour-mode start received, which structure was
// selected. Clicks are synthetic (PerformClick), as the mouse input thread
// delivers them; the Go tasks run by draining the render task queue.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/selection/BodyAreaSelectionForm.h"
#include "anatomy/support/ReferenceFiles.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/groups/ControlGroup.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ListItemControl.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/CellTypes.h"
#include "volume/bodyarea/TumorStages.h"

namespace selectiontest {

struct Started {
    int bodyArea = 0;
    TumorModeChoice choice;
};

class SelectionFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        referencefiles::PlaceFile(scope, "TumorStages.ykd", referencefiles::PhantomFile("TumorStages.ykd"));
        LoadTumorStages();
        ASSERT_EQ(TumorStageCount(), 4u) << "the tiny phantom's four stages";
        form = BodyAreaSelectionForm::Create("BodyAreaSelectionForm", 0, 0, 900, 400);
        form->SetHooks(Hooks());
        root->AddChild(form);
        form->Show(false);
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        ReplaceTumorStages({});
        ReplaceCellTypeNames({});
        WidgetFixture::TearDown();
    }

    BodyAreaSelectionHooks Hooks() {
        BodyAreaSelectionHooks hooks;
        hooks.isBodyAreaAvailable = [this](int n) { return packages.count(n) != 0; };
        hooks.startTumorMode = [this](int area, const TumorModeChoice& choice) { started.push_back({area, choice}); };
        hooks.setSelectedElement = [this](std::int32_t uid) { selected.push_back(uid); };
        return hooks;
    }

    // A second "Lung Cancer" of the chest after the tiny one, for either sex,
    // midline only: one site entry for both, and a fully staged midline.
    static void AddMidlineLungCancer() {
        TumorStageTable stages = CopyTumorStages();
        TumorStage midline = stages.at(3000001);
        midline.riskUid = 3000010;
        midline.targetUid = 2000103;
        midline.midline = 1;
        midline.sided = 0;
        stages.emplace(3000010, midline);
        ReplaceTumorStages(std::move(stages));
    }

    std::vector<std::shared_ptr<ListItemControl>> Sites() {
        std::vector<std::shared_ptr<ListItemControl>> sites;
        for (const Control::ControlPtr& child : form->tumorList->CopyChildren())
            if (const auto site = std::dynamic_pointer_cast<ListItemControl>(child)) sites.push_back(site);
        return sites;
    }
    std::vector<std::string> SiteNames() {
        std::vector<std::string> names;
        for (const auto& site : Sites()) names.push_back(site->GetText());
        return names;
    }
    std::shared_ptr<ListItemControl> Site(const std::string& text) {
        for (const auto& site : Sites())
            if (std::string(site->GetText()) == text) return site;
        return nullptr;
    }
    // The options of a box among the candidates, in no particular order;
    // the box's selection is put back silently.
    static std::set<std::string> Items(DropDownBox& box, std::initializer_list<const char*> candidates) {
        const String selected = box.GetSelectedText();
        std::set<std::string> items;
        for (const char* text : candidates) {
            box.SelectText(text, false);
            if (box.GetSelectedText() == text) items.insert(text);
        }
        box.SelectText(selected, false);
        return items;
    }

    // Sex, then body area, by clicking as the user does.
    void Choose(PictureToggleButton& sex, PictureToggleButton& area) {
        sex.PerformClick();
        area.PerformClick();
    }

    void Finish() {
        form->finishButton->PerformClick();
        RenderTaskQueue::RunAll();
    }

    testsupport::WorkingDirectoryScope scope;
    std::set<int> packages{1, 2, 4, 5, 6, 7};
    std::vector<Started> started;
    std::vector<std::int32_t> selected;
    std::shared_ptr<BodyAreaSelectionForm> form;
};

}  // namespace selectiontest
