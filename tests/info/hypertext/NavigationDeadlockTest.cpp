// Back on the mouse input thread while the main thread drains a
// "HTMLForm::NavigateToURL" task: the document's selection posts a render
// task, which waits for the drain, and the drain waits in NavigateToURL for
// the navigation lock. Both must finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "info/support/HypertextFixture.h"
#include "support/Watchdog.h"

namespace {

class NavigationDeadlock : public hypertexttest::HypertextFixture {};

}  // namespace

TEST_F(NavigationDeadlock, BackOnTheMouseThreadAndANavigationTaskOnTheMainThreadBothFinish) {
    form->NavigateToURL(1);
    form->NavigateToURL(2);
    RenderTaskQueue::RunAll();

    std::atomic<bool> draining{false};
    std::atomic<bool> selecting{false};
    std::atomic<bool> navigated{false};
    // The document's selection as it really is: its signal posts the
    // navigation task. The pause lets the main thread reach that task first.
    InfoHooks hooks = RecordingHooks();
    hooks.setSelectedElement = [&](std::int32_t uid) {
        selecting = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RenderTaskQueue::Post([uid] { NavigateGlobalForm(uid); }, "HTMLForm::NavigateToURL");
    };
    SetInfoHooks(hooks);

    RenderTaskQueue::Post(
        [&] {
            draining = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!selecting && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        },
        "Test::WaitForTheMouseThread");
    RenderTaskQueue::Post(
        [&] {
            form->NavigateToURL(3);
            navigated = true;
        },
        "HTMLForm::NavigateToURL");

    testsupport::Watchdog watchdog(std::chrono::seconds(60));
    std::thread mouse([&] {
        while (!draining) std::this_thread::yield();
        form->Back();
    });
    RenderTaskQueue::RunAll();
    mouse.join();
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(navigated);
    // Back moved from 2 to 1; the drained navigation to 3 dropped the page
    // ahead; the posted selection of 1 then added it again.
    EXPECT_EQ(form->GetHistory(), (std::vector<std::int32_t>{1, 3, 1}));
}
