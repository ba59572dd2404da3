#pragma once
// The filters over a scene: the volume list's scene (main set, grid set,
// the real mouse input thread's fixture), the library's filters registered,
// a message box to read failures from, volumes with voxels, and filter runs
// as the filter task makes them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/ProgressBarControl.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/support/VolumeListFixture.h"

namespace filtertest {

// The size of the fixture's ball volume.
constexpr glm::ivec3 kBallSize{16, 16, 12};

class FilterFixture : public volumelisttest::VolumeListFixture {
protected:
    void SetUp() override {
        VolumeListFixture::SetUp();
        RegisterLibraryFilters();
        box = std::make_shared<MessageBoxForm>("MessageBox", 0, 0, 400, 200);
        TheMessageBoxForm = box;
    }
    void TearDown() override {
        TheMessageBoxForm.reset();
        VolumeListFixture::TearDown();
    }

    // A scalar float volume of the given size and voxels, 1 mm spacing.
    static BasicVolumeTexture::Pointer MakeVoxels(const char* name, glm::ivec3 size, std::vector<float> values,
                                                  GLenum format = GL_R32F) {
        auto volume = MakeVolume(name, 0, format);
        volume->pixelType = GL_FLOAT;
        volume->pixelFormat = format == GL_R32F ? GL_RED : format == GL_RG32F ? GL_RG : format == GL_RGB32F ? GL_RGB
                                                                                                     : GL_RGBA;
        volume->dimensions = size;
        volume->spacing = {1.0, 1.0, 1.0};
        volume->SetPhysicalSize(glm::dvec3(size));
        volume->voxels.assign(values.begin(), values.end());
        return volume;
    }
    // 0, 1, 2 ... over a 4 x 3 x 2 grid, divided by scale.
    static std::vector<float> Ramp(int count, float scale) {
        std::vector<float> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = float(i) / scale;
        return values;
    }

    // Frames' task drains until the filter run the form started has ended
    // (its own thread's work and the steps it posts), as the frames after
    // Start run them.
    static void DrainUntilFilterRunEnds() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            RenderTaskQueue::RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while ((FilterTask::IsRunning() || RenderTaskQueue::WaitingCount() > 0) &&
                 std::chrono::steady_clock::now() < end);
        RenderTaskQueue::RunAll();
    }
    // The progress form of the running filter, attached to the document;
    // null when none is.
    std::shared_ptr<ProgressBarForm> ProgressForm() const {
        for (const Control::ControlPtr& child : doc->CopyChildren())
            if (child->name == FilterTask::ProgressFormName) return std::dynamic_pointer_cast<ProgressBarForm>(child);
        return nullptr;
    }
    // Waits until the run's thread has posted its next step or the run has
    // ended; true when a step waits.
    static bool NextStepPosted() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (RenderTaskQueue::WaitingCount() == 0 && FilterTask::IsRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return RenderTaskQueue::WaitingCount() > 0;
    }
    // A run started as the filter form starts it and driven a frame's task
    // drain at a time until it ends: the progress bar's count after each
    // drain and its total. `started` is false when the task did not start or
    // showed no progress form.
    struct FramedRun {
        bool started = false;
        std::vector<int> counts;
        int total = 0;
    };
    FramedRun RunInFrames(const FilterInterface& filter, const ParameterMap& parameters, int maxDrains) {
        FramedRun run;
        if (!FilterTask::Start(filter, parameters)) return run;
        const std::shared_ptr<ProgressBarForm> progress = ProgressForm();
        if (!progress) return run;
        run.started = true;
        while (NextStepPosted() && int(run.counts.size()) < maxDrains) {
            RenderTaskQueue::RunAll();
            run.counts.push_back(progress->bar->GetCount());
        }
        DrainUntilFilterRunEnds();
        run.total = progress->bar->GetTotal();
        return run;
    }
    // The filter's callback run as the filter task runs it.
    static void Run(const char* filterName, const ParameterMap& parameters) {
        const FilterInterface* filter = FilterInterface::Find(filterName);
        ASSERT_NE(filter, nullptr) << filterName;
        RunFilterCallback(*filter, parameters);
    }
    // A ball of radius 5 (1 inside, 0 outside) of kBallSize voxels in the
    // scans, uploaded.
    BasicVolumeTexture::Pointer AddBall(const char* name) {
        std::vector<float> values(std::size_t(kBallSize.x) * kBallSize.y * kBallSize.z);
        std::size_t i = 0;
        for (int z = 0; z < kBallSize.z; ++z)
            for (int y = 0; y < kBallSize.y; ++y)
                for (int x = 0; x < kBallSize.x; ++x)
                    values[i++] = glm::length(glm::vec3(x - 7.5f, y - 7.5f, z - 5.5f)) < 5.0f ? 1.0f : 0.0f;
        const auto ball = MakeVoxels(name, kBallSize, values);
        Scans()->AddVolume(ball);
        EXPECT_TRUE(ball->CreateGLTextures());
        return ball;
    }
    // The message box shows this caption and message; answered OK.
    void ExpectMessage(const char* caption, const char* message) {
        EXPECT_TRUE(box->IsShown());
        EXPECT_EQ(box->GetTitle(), caption);
        EXPECT_EQ(box->GetMessage(), message);
        box->OnButtonClick(MessageBoxForm::AnswerOK);
    }
    // The main set's volume of that name, null when absent.
    BasicVolumeTexture::Pointer Result(const String& name) { return Scans()->FindByName(name).lock(); }
    std::size_t ScanCount() { return Scans()->GetVolumes().size(); }

    std::shared_ptr<MessageBoxForm> box;
};

}  // namespace filtertest
