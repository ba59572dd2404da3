// The main loop draws a frame only when something may have changed the
// picture: with nothing asking, a pass leaves the window as it is; each
// thing that changes what a frame draws from brings the next frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/LoopTestWindow.h"
#include "app/shell/MainLoop.h"
#include "app/shell/WindowMinimumSize.h"
#include "app/state/AppState.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "gui/root/MouseInput.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"
#include "volume/lighting/LightingSettings.h"

namespace {

namespace fs = std::filesystem;

class CountingDocument : public GLDocument {
public:
    void Draw() override {
        ++draws;
        GLDocument::Draw();
    }
    int draws = 0;
};

class IdleFrames : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = &looptest::PrepareWindow();
        // Only the messages a case sends: the X server shared with tests
        // running beside this one sends focus and exposure events whenever
        // their windows come and go, each of which rightly brings a frame.
        SDL_SetEventFilter([](void*, SDL_Event* event) { return event->type == SDL_USEREVENT ? 1 : 0; }, nullptr);
        CurrentSettings.Set(CurrentDrawSettings());
        FrameDemand::Reset();
        document_ = std::make_shared<CountingDocument>();
        PrimaryDocument = document_;
    }

    void TearDown() override {
        SDL_SetEventFilter(nullptr, nullptr);
        PrimaryDocument.reset();
        AppRunning = true;
        GL::ScreenshotRequested = false;
        GL::ResizeWindow(window_->Width(), window_->Height());
        for (const fs::path& file : looptest::Screenshots()) fs::remove(file);
        FrameDemand::Reset();
        GL::Window = nullptr;
    }

    // Past every settling period, and passes until a pass draws nothing:
    // the frames a change brings end once the picture holds still.
    bool Settle() {
        for (int round = 0; round < 10; ++round) {
            clock_.Advance(10 * FrameDemand::kSettleMilliseconds);
            const int before = document_->draws;
            RunFrames(1);
            if (document_->draws == before) return true;
        }
        return false;
    }

    ManualClock clock_{1000.0};
    platform::GLWindow* window_ = nullptr;
    std::shared_ptr<CountingDocument> document_;
};

TEST_F(IdleFrames, APassWithNothingChangedDrawsNoFrameAndSwapsNothing) {
    RunFrames(1);
    EXPECT_EQ(document_->draws, 1) << "a new document is drawn";
    ASSERT_TRUE(Settle());
    const int draws = document_->draws;
    const std::uint64_t swaps = window_->SwapCount();
    EXPECT_EQ(RunFrames(5), 5) << "the loop still passes";
    EXPECT_EQ(document_->draws, draws);
    EXPECT_EQ(window_->SwapCount(), swaps) << "the window keeps its picture";
}

TEST_F(IdleFrames, EachChangeToWhatAFrameDrawsFromBringsTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"a window message",
         [] {
             SDL_Event event{};
             event.type = SDL_USEREVENT;
             ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
         }},
        {"a render task posted", [] { RenderTaskQueue::Post([] {}, "Probe"); }},
        {"the camera turned on another thread",
         [] {
             std::thread([] {
                 CurrentSettings.Update([](CurrentDrawSettings& s) { s.Rotate3D.x += 5.0; });
             }).join();
         }},
        {"a slice stepped", [] { CurrentSettings.Update([](CurrentDrawSettings& s) { s.SliceOffset2D += 1.0; }); }},
        {"the lighting changed",
         [] { CurrentLighting.Update([](LightingSettings& l) { l.LightingShininess += 1.0f; }); }},
        {"the window resized", [] { GL::ResizeWindow(GL::WindowWidth - 4, GL::WindowHeight); }},
        {"a screenshot asked for", [] { GL::ScreenshotRequested = true; }},
        {"a frame asked for on another thread", [] { std::thread([] { FrameDemand::Request(); }).join(); }},
        {"a worker task ended", [] { const FrameDemand::Busy working; }},
        {"the mouse thread handled a message", [] { TheMouseInput().CountProcessed(); }},
        {"a change due on the clock came due",
         [this] {
             FrameDemand::RequestAt(MonotonicMilliseconds() + 500.0);
             RunFrames(1);
             clock_.Advance(500.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Settle());
        const int draws = document_->draws;
        c.change();
        RunFrames(1);
        EXPECT_EQ(document_->draws, draws + 1);
    }
}

// Passive stereo, a recording, a headset draw every frame while they run;
// what their end changes (a form's buttons, the window's own picture back)
// shows in the frame after their last.
TEST_F(IdleFrames, WhatNeededEveryFrameGetsOneMoreAfterItEnds) {
    ASSERT_TRUE(Settle());
    const int mode = GL::StereoMode.load();
    GL::StereoMode = 1;
    RunFrames(1);
    GL::StereoMode = mode;
    clock_.Advance(10 * FrameDemand::kSettleMilliseconds);
    const int draws = document_->draws;
    RunFrames(1);
    EXPECT_GT(document_->draws, draws);
    EXPECT_TRUE(Settle());
}

TEST_F(IdleFrames, WorkInFlightKeepsTheFramesGoingUntilItEnds) {
    ASSERT_TRUE(Settle());
    auto working = std::make_unique<FrameDemand::Busy>();
    for (int pass = 0; pass < 3; ++pass) {
        clock_.Advance(10 * FrameDemand::kSettleMilliseconds);
        const int draws = document_->draws;
        RunFrames(1);
        EXPECT_EQ(document_->draws, draws + 1) << "pass " << pass;
    }
    working.reset();
    const int draws = document_->draws;
    RunFrames(1);
    EXPECT_EQ(document_->draws, draws + 1) << "the frame after it ended";
    EXPECT_TRUE(Settle());
}

}  // namespace
