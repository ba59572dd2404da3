// A scrolling control whose content is replaced on another thread while the
// main thread draws it through its parent: both take the tree's draw lock
// before the control's own lock, so the two finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/WidgetFixture.h"
#include "support/Watchdog.h"

namespace {

class ScrollingThreads : public widgettest::WidgetFixture {};

std::shared_ptr<Control> Content(const char* name, int width, int height) {
    auto content = std::make_shared<Control>(name, 0, 0, width, height);
    content->drawBackground = true;
    content->backgroundColor = Color(200, 100, 0, 255);
    return content;
}

}  // namespace

TEST_F(ScrollingThreads, SettingContentsWhileTheParentDrawsFinishes) {
    const testsupport::Watchdog watchdog(std::chrono::seconds(60));
    const auto view = std::make_shared<ScrollingControl>("View", 20, 20, 200, 200);
    root->AddChild(view);
    const auto tall = Content("Tall", 150, 600);
    const auto wide = Content("Wide", 600, 150);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::thread setter([&] {
        for (int round = 0; round < 400; ++round) {
            view->SetContent(round % 2 ? tall : wide);
            view->verticalScrollbar->SetPosition(float(round % 10) / 10.0f, false);
            // Keeps the two threads interleaved even when one is slow.
            while (frames < round / 4 && frames < 100) std::this_thread::yield();
        }
        done = true;
    });
    while (!done) {
        root->DrawGui();
        ++frames;
    }
    setter.join();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(view->GetContent(), tall);
}
