#pragma once
// The series import over a real scene: the tiny phantom's reference data in
// the test's working folder, a scene controller (body area 2, the chest,
// opened on demand with its DICOM series and without structures), a root
// control as the document with the real mouse input thread, and a message
// box that notes whether the import's progress form was attached when it
// was shown. The test thread stands in for the main thread and for the
// OpenGL worker: it drains the render task queue and runs the worker's
// tasks itself.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>

#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ScanAlignment.h"
#include "anatomy/scene/SceneHooks.h"
#include "anatomy/support/TinyElementManager.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/PromptForm.h"
#include "gui/support/InputThreadFixture.h"
#include "import/bodyarea/SeriesSet.h"
#include "import/preview/PreviewSupport.h"
#include "import/seriesimport/PACSImport.h"
#include "import/seriesimport/RecentImports.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/set/VolumeTexture.h"

namespace seriesimporttest {

constexpr const char* TaskName = "PACSImport::ImportVolume";

// A child of the control by name, at any depth.
inline std::shared_ptr<Control> FindChild(const std::shared_ptr<Control>& root, const String& name) {
    for (const Control::ControlPtr& child : root->CopyChildren()) {
        if (child->name == name) return child;
        if (Control::ControlPtr found = FindChild(child, name)) return found;
    }
    return nullptr;
}

// Notes, each time it is shown (a shown form comes to the front), whether
// the progress form was attached.
class WatchingMessageBox : public MessageBoxForm {
public:
    explicit WatchingMessageBox(std::shared_ptr<Control> document) : document_(std::move(document)) {}
    void BringToFront() override {
        progressAttached.push_back(FindChild(document_, "SeriesProgressBarForm") != nullptr);
        MessageBoxForm::BringToFront();
    }
    std::vector<bool> progressAttached;

private:
    std::shared_ptr<Control> document_;
};

// The body area's frame and the scan's box in the set's scene
// coordinates, and the click there, as the slice pass maps them.
struct Seen {
    vtkBoundingBox frame;
    vtkBoundingBox scan;
    glm::dvec3 click{0.0};

    glm::dvec3 FrameCentre() const { return CentreOf(frame); }
    glm::dvec3 ScanCentre() const { return CentreOf(scan); }
    static glm::dvec3 CentreOf(const vtkBoundingBox& box) {
        double centre[3];
        box.GetCenter(centre);
        return {centre[0], centre[1], centre[2]};
    }
};

class SeriesImportFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        phantom::MakeManagerOnTheTinyPhantom();
        std::filesystem::copy(std::filesystem::path(phantom::Dir) / "Viewer", scope.Path() / "Viewer",
                              std::filesystem::copy_options::recursive);
        LoadBodyAreaDefinitions();
        LoadTumorStages();
        CurrentSettings.Set(CurrentDrawSettings());
        CurrentBodyAreaNumber = 0;
        NoBodyArea = true;
        NoBodyAreaTexture = false;
        SetBodyAreaSeriesLoader([](const String& folder, const String& id) -> std::shared_ptr<BasicVolumeTexture> {
            const auto series = std::make_shared<SeriesSet>();
            if (!series->Load(folder, id)) return nullptr;
            return series;
        });
        RecentImports::Forget();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        box = std::make_shared<WatchingMessageBox>(doc);
        TheMessageBoxForm = box;
        ct = previewtest::FileSeries("ct");
    }
    void TearDown() override {
        // An answer left open would keep its prompt for the next test.
        if (PACSImport::GetCurrentPrompt()) PACSImport::OnImportModeChosen(PACSImport::CancelAnswer, {});
        RenderTaskQueue::RunAll();
        while (!WorkerIdle()) {
        }
        TheMessageBoxForm = nullptr;
        TheDataSynk.Set(nullptr);
        synk.reset();
        SetBodyAreaSeriesLoader({});
        NoBodyArea = NoBodyAreaTexture = false;
        CurrentBodyAreaNumber = 0;
        RecentImports::Forget();
        InputThreadFixture::TearDown();
    }

    // Body area 2 with its scan series, the render tasks it posted run.
    void LoadChest() {
        synk->LoadBodyArea(2, 0, -1);
        RenderTaskQueue::RunAll();
        ASSERT_EQ(Volumes()->GetCount(), 1u);
    }
    std::shared_ptr<VolumeTexture> Volumes() const { return synk->GetVolumeTexture(); }

    // The button of the open prompt with that answer, clicked through the
    // mouse input thread.
    void Answer(const std::string& answer) {
        const std::shared_ptr<PromptForm> prompt = PACSImport::GetCurrentPrompt();
        ASSERT_TRUE(prompt);
        for (const Control::ControlPtr& button : prompt->CopyChildren()) {
            if (button->GetText() != answer) continue;
            ClickAt(prompt->left + button->left + button->width / 2, prompt->top + button->top + button->height / 2);
            return;
        }
        FAIL() << "no button " << answer;
    }

    // Whether the render task of the import waits.
    static bool ChecksWaiting() {
        const std::vector<String> names = RenderTaskQueue::WaitingNames();
        return std::find(names.begin(), names.end(), String(TaskName)) != names.end();
    }
    // Runs the worker's next task, which must be the import's.
    static void RunLoad() {
        NamedTask task = GLTaskQueue().Take();
        ASSERT_EQ(task.name, TaskName);
        task.body();
    }
    // True when the worker's queue held nothing; runs what it held otherwise.
    static bool WorkerIdle() {
        PostGLTask("Sentinel", [] {});
        NamedTask task = GLTaskQueue().Take();
        if (task.name == "Sentinel") return true;
        task.body();
        return false;
    }
    // The whole road after the answer: checks, then load.
    void RunChecksAndLoad() {
        ASSERT_TRUE(ChecksWaiting());
        RenderTaskQueue::RunAll();
        RunLoad();
        RenderTaskQueue::RunAll();
    }

    // The frame, the scan and the click as the slice pass maps them.
    Seen Look(BasicVolumeTexture& volume) const {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        const glm::dmat4 toScene = WorldToSetScene(*synk);
        Seen seen;
        const glm::dvec3 half = area->GetGrid().extent * 0.5;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::dvec4 w((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z, 1.0);
            const glm::dvec4 s = toScene * w;
            seen.frame.AddPoint(s.x, s.y, s.z);
        }
        seen.scan = volume.ComputeBounds();
        seen.click = glm::dvec3(toScene * glm::dvec4(glm::dvec3(BodyArea::GetClickPosition()), 1.0));
        return seen;
    }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<WatchingMessageBox> box;
    previewtest::FiledSeries ct;
};

}  // namespace seriesimporttest
