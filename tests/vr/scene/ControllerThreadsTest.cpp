// Two controllers drive every tool from an input thread while the main
// thread draws them and runs the render tasks they post, as the running
// program does. Under ThreadSanitizer this shows every value both threads
// reach is an atomic or under a lock.
#include <atomic>
#include <thread>

#include "vr/scene/ControllerScene.h"

#include "vr/panels/PanelTarget.h"

using namespace controllertest;

namespace {

class ControllerThreads : public ControllerScene {};

TEST_F(ControllerThreads, EveryToolRunsOnTheInputThreadWhileTheMainThreadDraws) {
    ShowPointers = true;
    constexpr int kPasses = 10000;
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::thread input([&] {
        const std::uint64_t patterns[][2] = {{0, kPad},         {kPad, kPad},         {0, kTrigger},
                                             {kMenu, 0},        {0, kPad | kTrigger}, {kPad | kTrigger, kPad | kTrigger},
                                             {0, 0}};
        for (int i = 0; i < kPasses; ++i) {
            if (i % 250 == 0) {
                right->SetTool((i / 250) % 9);
                left->SetTool((i / 250 + 4) % 9);
            }
            const auto& p = patterns[(i / 7) % 7];
            const float x = float((i % 11) - 5) / 5.0f;
            Buttons(kRight, p[0], p[1], x, -x);
            Buttons(kLeft, p[1] & kPad ? p[0] : 0, p[1], -x, x);
            if (i % 500 == 0) right->MenuOpen = !right->MenuOpen;
            clock.Advance(3);
            Pass();
            passes = i + 1;
        }
        done = true;
    });
    paneltest::PanelTarget target;
    int frames = 0;
    while (!done) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        left->Draw(glm::mat4(1.0f));
        right->Draw(glm::mat4(1.0f));
        RenderTaskQueue::RunAll();
        ++frames;
    }
    input.join();
    RenderTaskQueue::RunAll();
    EXPECT_EQ(passes, kPasses);
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(right->Tool >= ToolPointer && right->Tool <= ToolScanOpacity);
    const float confocal = Setting(&CurrentDrawSettings::Confocal);
    EXPECT_TRUE(confocal >= 0.0f && confocal <= 300.0f);
}

}  // namespace
