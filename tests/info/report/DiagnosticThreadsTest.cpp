// The report fed from the OpenGL worker while the main thread rebuilds it
// and the mouse input thread clicks entries' check boxes: the worker's
// lists become rebuilds on the main thread, the check boxes compose the
// text from rows that a rebuild may release meanwhile. Run under the
// sanitizers, this shows the form's lock at work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "info/report/ReportFixture.h"

namespace {

using namespace reporttest;

TEST_F(ReportFixture, AWorkerFeedsTheFormWhileRebuildsRunAndCheckBoxesAreClicked) {
    const std::vector<OverlapInfo> full = FullList();
    const std::vector<OverlapInfo> small{Item(heart, 3, HeartHeading, "heart")};
    form->ShowForElements(full);

    std::atomic<bool> workerDone{false};
    std::atomic<bool> mouseDone{false};
    std::atomic<int> clicks{0};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) form->ShowForElements(i % 2 ? small : full);
        form->ShowForElements(full);
        workerDone = true;
    });
    std::thread mouse([&] {
        // Until the worker is done and at least one row was clicked: on a
        // loaded machine the worker can finish before the first rebuild.
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!workerDone || (clicks == 0 && std::chrono::steady_clock::now() < patience)) {
            for (const auto& child : form->diagText->CopyChildren())
                if (const auto link = std::dynamic_pointer_cast<DiagnosticLink>(child)) {
                    MouseEventArgs click = widgettest::Click(1, 1);
                    link->checkBox->OnLeftClick(click);
                    ++clicks;
                }
            std::this_thread::yield();
        }
        mouseDone = true;
    });
    while (!mouseDone) {
        RenderTaskQueue::RunAll();
        std::this_thread::yield();
    }
    worker.join();
    mouse.join();
    // A click may have landed after the last rebuild; one more list from
    // the main thread makes every entry anew.
    form->ShowForElements(full);
    RenderTaskQueue::RunAll();

    EXPECT_GT(clicks.load(), 0);
    EXPECT_EQ(form->GetInputList().size(), full.size()) << "the worker's last list";
    // The rebuild made every entry anew, checked.
    EXPECT_EQ(form->CopyReportToClipboard(), ChestReport);
}

}  // namespace
