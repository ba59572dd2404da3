#pragma once
// The fixture of the scene tool forms' tests that work on the tiny
// phantom's chest: the scene of ToolSceneFixture, the chest put in on
// request (with its structures when asked), and the structure report as the
// document lends it, every call recorded with the progress form's state at
// that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ReportHook.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/support/TinyElementManager.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/widgets/ProgressIndicator.h"
#include "tools/support/ToolSceneFixture.h"
#include "volume/elements/Element.h"

namespace tooltest {

constexpr std::int32_t LeftLung = 2000101;
constexpr std::int32_t RightLung = 2000102;
constexpr std::int32_t Heart = 2000103;
constexpr std::int32_t Aorta = 2000104;
// The heart's centre in template space, inside the heart alone.
inline const glm::dvec3 HeartCentre{66.0, 54.0, 48.0};

// The tiny phantom's chest: extent 128 x 128 x 120, slices 4 thick from
// slice number 1.
inline const bodyareatest::Definition Chest{2, 1, 30, 4.0, {128.0, 128.0, 120.0}, {1, 2, 3}};

inline std::vector<std::int32_t> Uids(const std::vector<OverlapInfo>& results) {
    std::vector<std::int32_t> uids;
    for (const OverlapInfo& info : results) uids.push_back(info.element ? info.element->GetUid() : 0);
    std::sort(uids.begin(), uids.end());
    return uids;
}

struct RecordingReport {
    std::vector<std::vector<std::int32_t>> shown;
    int hides = 0;
    bool progressShownMeanwhile = false;
    String progressMessage;
    std::function<void()> whileShowing;
};

class ChestToolFixture : public ToolSceneFixture {
protected:
    // The name of the progress form the tool under test shows.
    explicit ChestToolFixture(const char* progressFormName = "") : progressFormName_(progressFormName) {}

    void SetUp() override {
        ToolSceneFixture::SetUp();
        SetDiagnosticReportHook({[this](const std::vector<OverlapInfo>& touched) {
                                     report.shown.push_back(Uids(touched));
                                     if (const auto progress = FindProgressForm()) {
                                         report.progressShownMeanwhile = !progress->IsHidden();
                                         report.progressMessage = ProgressMessage(*progress);
                                     }
                                     if (report.whileShowing) report.whileShowing();
                                 },
                                 [this] { ++report.hides; }});
    }
    void TearDown() override {
        SetDiagnosticReportHook({});
        ToolSceneFixture::TearDown();
    }
    void ClearScene() override {
        Element::ClearHighlights(false);
        if (elementsLoaded) {
            Element::ClearSelection();
            ProgressIndicator unload;
            ElementManager::UnloadElements(unload);
            RenderTaskQueue::RunAll();
        }
        Element::HideAll();
    }

    // The chest body area in the controller; with its structures when asked.
    std::shared_ptr<BodyArea> PutChest(bool withStructures) {
        auto area = BodyArea::Make();
        if (withStructures) {
            phantom::MakeManagerOnTheTinyPhantom();
            const String saved = WorkingDirectory;
            WorkingDirectory = phantom::Dir;
            DiagnosticInformationOnce once;
            LoadDiagnosticInformation(once);
            WorkingDirectory = saved;
            EXPECT_TRUE(once.loaded);
            ProgressIndicator loading;
            EXPECT_TRUE(ElementManager::LoadBodyAreaElements(&area->GetAnatomicalStructures(), loading,
                                                             String(phantom::Dir + "/Viewer/Data/Y2.zip.tiny")));
            elementsLoaded = true;
        }
        bodyareatest::LoadDefinitions(scope, {Chest});
        area->SetupFromDefinition(Chest.number);
        synk->ReplaceScene(area, volumes);
        return area;
    }

    // A template point of the chest in world coordinates.
    glm::dvec4 World(const glm::dvec3& t) const {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        return area ? area->TemplateToWorld(glm::dvec4(t, 1.0)) : glm::dvec4(t, 1.0);
    }

    std::shared_ptr<Control> FindProgressForm() const {
        for (const std::shared_ptr<Control>& child : root->CopyChildren())
            if (child->name == progressFormName_) return child;
        return nullptr;
    }
    static String ProgressMessage(Control& progressForm) {
        for (const std::shared_ptr<Control>& child : progressForm.CopyChildren())
            if (child->name == "Progress") return child->GetText();
        return String();
    }

    RecordingReport report;
    bool elementsLoaded = false;

private:
    const char* progressFormName_;
};

}  // namespace tooltest
