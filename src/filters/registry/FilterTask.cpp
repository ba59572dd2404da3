#include "filters/registry/FilterTask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "filters/registry/FilterRun.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/ProgressBarControl.h"

namespace {

// Steps of the bar over a whole run.
constexpr std::int32_t ProgressSteps = 1000;
// How long Abandon waits for a run's thread; how often a waiting step looks
// whether its run was given up.
constexpr auto AbandonPatience = std::chrono::seconds(10);
constexpr auto AbandonPoll = std::chrono::milliseconds(20);

std::atomic<bool> running{false};
std::atomic<bool> abandoned{false};
// True on the thread of a run whose callback runs off the main thread.
thread_local bool onRunThread = false;

// The bar of the running run; progress reports come from the run's thread
// and from the threads of its libraries.
std::mutex barLock;
std::shared_ptr<ProgressBarControl> runBar;

// Whether a run's thread is inside its callback, for Abandon.
std::mutex threadLock;
std::condition_variable threadLeft;
bool threadInside = false;

// The form's attachment to the document: made and dropped on the main
// thread only.
std::unique_ptr<ControlLifetime>& Attachment() {
    static std::unique_ptr<ControlLifetime> attachment;
    return attachment;
}

void ShowProgressForm(const FilterInterface& filter) {
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    const std::shared_ptr<ProgressBarForm> progress =
        MakeProgressBarForm(FilterTask::ProgressFormName, h / 2, w / 2 - w / 8);
    progress->bar->SetTotal(ProgressSteps);
    Attachment() = std::make_unique<ControlLifetime>(GetLockedDocument(), progress);
    progress->SetMessage("Processing.... " + filter.name);
    progress->Show(true);
    std::lock_guard hold(barLock);
    runBar = progress->bar;
}

// The end of every run, on the main thread: the form goes, the next run may
// start.
void EndRun() {
    {
        std::lock_guard hold(barLock);
        runBar.reset();
    }
    Attachment().reset();
    abandoned = false;
    running = false;
}

void RunOnOwnThread(const FilterInterface& filter, const ParameterMap& parameters) {
    {
        std::lock_guard hold(threadLock);
        threadInside = true;
    }
    RunAsync("Filter " + filter.name, [&filter, parameters] {
        onRunThread = true;
        try {
            RunFilterCallback(filter, parameters);
        } catch (const FilterRunAbandonedError&) {
            Log("Filter " + filter.name + " given up", 1);
        } catch (...) {
            // Past the callback's own boundary: logged here, the run still
            // ends below.
            Log("Crashed: Filter " + filter.name, 1);
        }
        onRunThread = false;
        {
            std::lock_guard hold(threadLock);
            threadInside = false;
        }
        threadLeft.notify_all();
        // After the steps the run posted: they run before it.
        RenderTaskQueue::Post(EndRun, "Filter::EndRun");
    });
}

void RunAtNextDrain(const FilterInterface& filter, const ParameterMap& parameters) {
    // A post from another thread waits for the running drain to end, so the
    // run lands in the next frame's drain: the frame between shows the form.
    RunAsync("Filter::NextFrame", [&filter, parameters] {
        RenderTaskQueue::Post(
            [&filter, parameters] {
                // Ends the run also when the callback throws past its own
                // boundary (the drain logs that as "Crashed: ").
                struct RunEnd {
                    ~RunEnd() { EndRun(); }
                } end;
                RunFilterCallback(filter, parameters);
            },
            "Filter::Run");
    });
}

// The state one main-thread step shares between the run's thread, which
// waits, and the main thread, which runs it.
struct MainThreadStep {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    bool givenUp = false;
    std::exception_ptr error;
};

}  // namespace

namespace FilterTask {

bool IsRunning() { return running.load(); }

bool Start(const FilterInterface& filter, const ParameterMap& parameters) {
    if (running.exchange(true)) return false;
    ShowProgressForm(filter);
    try {
        if (filter.runsOffMainThread)
            RunOnOwnThread(filter, parameters);
        else
            RunAtNextDrain(filter, parameters);
    } catch (const std::exception& error) {
        // No thread could be made: the run never began.
        Log("Filter " + filter.name + " not started: " + error.what(), 1);
        {
            std::lock_guard hold(threadLock);
            threadInside = false;
        }
        EndRun();
        return false;
    }
    return true;
}

void Abandon() {
    if (!running) return;
    abandoned = true;
    std::unique_lock hold(threadLock);
    threadLeft.wait_for(hold, AbandonPatience, [] { return !threadInside; });
}

}  // namespace FilterTask

void OnFilterMainThread(const std::function<void()>& body) {
    if (!onRunThread) {
        body();
        return;
    }
    if (abandoned) throw FilterRunAbandonedError();
    const auto step = std::make_shared<MainThreadStep>();
    // The body is the caller's and may refer to its stack: it runs only
    // while the caller still waits (started before the caller gave up).
    RenderTaskQueue::Post(
        [step, &body] {
            {
                std::lock_guard hold(step->lock);
                if (step->givenUp) return;
                step->started = true;
            }
            try {
                body();
            } catch (...) {
                step->error = std::current_exception();
            }
            {
                std::lock_guard hold(step->lock);
                step->done = true;
            }
            step->changed.notify_all();
        },
        "Filter::MainThreadStep");
    std::unique_lock hold(step->lock);
    while (!step->done) {
        if (!step->started && abandoned) {
            step->givenUp = true;
            throw FilterRunAbandonedError();
        }
        step->changed.wait_for(hold, AbandonPoll);
    }
    if (step->error) std::rethrow_exception(step->error);
}

void ReportFilterProgress(double fraction) {
    std::lock_guard hold(barLock);
    if (!runBar) return;
    const auto target = static_cast<std::int32_t>(std::clamp(fraction, 0.0, 1.0) * ProgressSteps);
    while (runBar->GetCount() < target) runBar->Increment();
}

bool FilterRunAbandoned() { return abandoned.load() && running.load(); }

bool OnFilterRunThread() { return onRunThread; }
