// The main loop and its frame, driven pass by pass in the test's window:
// message dispatch, what a frame does with and without a document, the
// per-frame reset of the view scale, passive stereo's eyes, screenshots.
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/LoopTestWindow.h"
#include "app/shell/MainLoop.h"
#include "app/shell/WindowMinimumSize.h"
#include "app/state/AppState.h"
#include "capture/screenshots/Screenshot.h"
#include "foundation/files/File.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "platform/input/Cursors.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "vr/runtime/VRWrapper.h"

namespace {

namespace fs = std::filesystem;

// What the document saw each time the frame drew it.
struct DrawSeen {
    std::uint64_t cell = 0;
    // The x translation: glm stores columns, so Origin[3] is the translation column and [0] its x.
    double originX = 0;
    double sliceOffset = 0;
    glm::dmat4 viewScale{1.0};
};

// Takes one entry per draw before the base class draws, so an entry holds the settings the frame
// arrived with. The length of seen is therefore also the number of draws: one per pass in mono,
// one per eye in passive stereo.
class ProbeDocument : public GLDocument {
public:
    void Draw() override {
        const CurrentDrawSettings& frame = CurrentSettings.Frame();
        seen.push_back({GL::CurrentCell.load(), frame.Origin[3][0], frame.SliceOffset2D, frame.ViewScale});
        GLDocument::Draw();
    }
    std::vector<DrawSeen> seen;
};

// Records when the tree draws it.
class ProbeControl : public Control {
public:
    explicit ProbeControl(std::vector<std::string>& events) : Control("Probe", 0, 0, 10, 10), events_(events) {}
    void OnDraw() override { events_.push_back("tree"); }

private:
    // Held by reference, so the vector must outlive every pass that can still draw this control.
    std::vector<std::string>& events_;
};

// Stands in as the VR runtime: keepRendering is the answer the loop gets from its next
// RenderFrame, and the counters show how often the loop asked and shut it down.
class CountingWrapper : public SteamVRWrapper {
public:
    bool RenderFrame() override {
        ++frames;
        return keepRendering;
    }
    void Shutdown() override {
        ++shutdowns;
        // Noted before the base class shuts down, so nothing done there can change the answer.
        stillSetAtShutdown = GetVRWrapper().get() == this;
        SteamVRWrapper::Shutdown();
    }
    int frames = 0;
    int shutdowns = 0;
    bool stillSetAtShutdown = false;
    bool keepRendering = true;
};

using looptest::Screenshots;

// The loop works on process-wide state, so each test starts from default settings and an emptied
// event queue, and TearDown puts back every global that a test here may have changed.
class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = &looptest::PrepareWindow();
        CurrentSettings.Set(CurrentDrawSettings());
    }

    void TearDown() override {
        // The document goes first, while GL::Window is still set; the window pointer is cleared
        // last.
        PrimaryDocument.reset();
        // Some tests end with the flag clear, and RunFrames makes no pass while it is.
        AppRunning = true;
        GL::ScreenshotRequested = false;
        platform::FillBackBufferAfterSwap(std::nullopt);
        GL::EyeSeparation = 0;
        GL::SwapEyes = false;
        BackgroundColor = Color(0, 0, 0, 0);
        GL::StereoMode = 0;
        // The grid is back to one cell before ResizeWindow runs, the same order in which the
        // stereo test sets its two cells.
        GL::GridColumns = 1;
        GL::GridRows = 1;
        GL::ResizeWindow(window_->Width(), window_->Height());
        SetEmulateThinClient(false);
        ReleaseVRWrapper();
        // The screenshot test expects exactly one file and the remote session test none, so a file
        // left behind would fail a later test.
        for (const fs::path& file : Screenshots()) fs::remove(file);
        GL::Window = nullptr;
    }

    // Replaces whatever PrimaryDocument held, so a second call within a test starts again with an
    // empty seen.
    std::shared_ptr<ProbeDocument> MakeDocument() {
        auto document = std::make_shared<ProbeDocument>();
        PrimaryDocument = document;
        return document;
    }

    static int PendingUserEvents() {
        // With no array to fill, SDL only counts the matching events and leaves them in the queue.
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT);
    }

    platform::GLWindow* window_ = nullptr;
};

}  // namespace

TEST_F(MainLoop, AHundredPendingMessagesTakeFourPassesOfTwentyFive) {
    MakeDocument();
    for (int i = 0; i < 100; ++i) {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // What is still queued after each pass: 100 - 25 = 75 after the first, 0 after the fourth. A
    // pass that drained the whole queue would give 0 at once.
    std::vector<int> left;
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_EQ(RunFrames(1), 1);
        left.push_back(PendingUserEvents());
    }
    EXPECT_EQ(left, (std::vector<int>{75, 50, 25, 0}));
}

TEST_F(MainLoop, ARenderTaskThatClearsAppRunningEndsTheLoopAfterItsFrame) {
    MakeDocument();
    RenderTaskQueue::Post([] { AppRunning = false; }, "Quit");
    // Ten passes are allowed but one is made: the task clears the flag during the first pass,
    // which is still finished and counted.
    EXPECT_EQ(RunFrames(10), 1);
    EXPECT_FALSE(AppRunning.load());
    EXPECT_EQ(RunFrames(10), 0) << "no pass while the flag is clear";
}

TEST_F(MainLoop, AQuitMessageEndsTheLoopAfterThePassThatDispatchedIt) {
    const auto document = MakeDocument();
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(RunFrames(10), 1) << "the pass that saw it counts";
    EXPECT_FALSE(AppRunning.load());
    EXPECT_EQ(document->seen.size(), 1u) << "and drew its frame";
    // The flag stays clear, so a new call makes no pass and the document sees no second draw.
    EXPECT_EQ(RunFrames(10), 0);
    EXPECT_EQ(document->seen.size(), 1u);
}

TEST_F(MainLoop, BeforeTheDocumentAFrameNeitherClearsNorSwaps) {
    // Every pass is asked for a frame, so that a pass that swaps nothing
    // shows the missing document, not a picture nothing asked to change.
    const FrameDemand::Busy everyFrame;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blue against the red already in the back buffer: a clear by the loop would turn the pixel
    // read below from red 255, blue 0 into red 0, blue 255.
    BackgroundColor = Color(0, 0, 255, 255);
    const std::uint64_t swaps = window_->SwapCount();

    RunFrames(3);

    EXPECT_EQ(window_->SwapCount(), swaps);
    glReadBuffer(GL_BACK);
    const std::vector<std::uint8_t> pixel = testsupport::ReadPixelsRGBA(5, 5, 1, 1);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);

    MakeDocument();
    RunFrames(3);
    // The same three passes now swap once each, so the document made the difference.
    EXPECT_EQ(window_->SwapCount(), swaps + 3);
}

TEST_F(MainLoop, RenderTasksRunBeforeTheTreeDraws) {
    const auto document = MakeDocument();
    std::vector<std::string> events;
    document->AddChild(std::make_shared<ProbeControl>(events));
    // Posted after the control joined the tree, yet expected first: the order comes from the
    // frame, not from the order of these calls.
    RenderTaskQueue::Post([&] { events.push_back("task"); }, "Probe");
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"task", "tree"}));
}

TEST_F(MainLoop, EveryFrameStartsWithTheUniformViewScale) {
    const auto document = MakeDocument();
    // 0.0015 in single precision, widened.
    const double s = 0.001500000013038516;
    glm::dmat4 expected(0.0);
    expected[0][0] = expected[1][1] = expected[2][2] = s;
    expected[3][3] = 1.0;
    for (const double leftOver : {1.0, 7.5}) {
        // What a settings document or another thread may have left there.
        CurrentSettings.Update([&](CurrentDrawSettings& settings) {
            settings.ViewScale = glm::dmat4(leftOver);
            // An element off the diagonal, so a reset that rewrote only the diagonal would be
            // noticed.
            settings.ViewScale[0][3] = 2.0;
        });
        RunFrames(1);
        ASSERT_FALSE(document->seen.empty());
        EXPECT_EQ(document->seen.back().viewScale, expected);
        // The reset reaches the shared settings too, not just the view of them that the frame
        // draws with.
        EXPECT_EQ(CurrentSettings.Copy().ViewScale, expected);
    }
}

TEST_F(MainLoop, PassiveStereoDrawsEachEyeInItsCellWithOppositeOffsets) {
    GL::StereoMode = 1;
    GL::GridColumns = 2;
    GL::GridRows = 1;
    // The grid has to be set before this call, and WindowWidth is read only after it, so the
    // expected offsets use the width that the loop will see.
    GL::ResizeWindow(window_->Width(), window_->Height());
    const double width = GL::WindowWidth;
    struct Case {
        float separation;
        bool swap;
        double firstSign;  // of cell 0's offsets
    };
    // With separation 0.5 cell 0 draws at x 10.5 and cell 1 at 9.5; swapped, they trade places.
    // With separation 0 both stay at 10, whatever the swap says.
    for (const Case c : {Case{0.5f, false, 1.0}, Case{0.5f, true, -1.0}, Case{0.0f, true, 0.0}}) {
        SCOPED_TRACE(std::to_string(c.separation) + (c.swap ? " swapped" : ""));
        const auto document = MakeDocument();
        GL::EyeSeparation = c.separation;
        GL::SwapEyes = c.swap;
        CurrentSettings.Update([](CurrentDrawSettings& settings) {
            settings.Origin[3][0] = 10.0;
            settings.SliceOffset2D = 3.0;
        });
        RunFrames(1);

        ASSERT_EQ(document->seen.size(), 2u);
        // Worked out in single precision and widened afterwards, since a sum done in double could
        // differ by more than the comparison below allows. For a width of 800 and separation 0.5
        // it is 800 * 0.5 / 40 = 10, giving slice offsets 13 and -7.
        const double offset2D = double(float(width) * c.separation / 40.0f);
        EXPECT_EQ(document->seen[0].cell, GL::PackCell(0, 0));
        EXPECT_EQ(document->seen[1].cell, GL::PackCell(1, 0));
        EXPECT_DOUBLE_EQ(document->seen[0].originX, 10.0 + c.firstSign * c.separation);
        EXPECT_DOUBLE_EQ(document->seen[1].originX, 10.0 - c.firstSign * c.separation);
        EXPECT_DOUBLE_EQ(document->seen[0].sliceOffset, 3.0 + c.firstSign * offset2D);
        EXPECT_DOUBLE_EQ(document->seen[1].sliceOffset, 3.0 - c.firstSign * offset2D);
        // The offsets belong to the eyes alone.
        EXPECT_EQ(CurrentSettings.Frame().Origin[3][0], 10.0);
        EXPECT_EQ(CurrentSettings.Frame().SliceOffset2D, 3.0);
        EXPECT_EQ(CurrentSettings.Copy().Origin[3][0], 10.0);
    }
}

TEST_F(MainLoop, AScreenshotHoldsTheFrameJustDrawn) {
    MakeDocument();
    // What a driver may leave in the back buffer after the swap.
    platform::FillBackBufferAfterSwap(std::array<float, 4>{1.0f, 0.0f, 1.0f, 1.0f});
    // Far from the magenta put in after the swap, so a picture read too late would show red near
    // 255 and green near 0 instead of 40 and 200.
    BackgroundColor = Color(40, 200, 90, 255);
    GL::ScreenshotRequested = true;
    // The log message carries the counter's value from before the increment, so it is kept here.
    const std::int32_t before = GL::ScreenshotCounter.load();
    testsupport::LogCapture log;
    RunFrames(1);

    EXPECT_FALSE(GL::ScreenshotRequested.load());
    EXPECT_EQ(GL::ScreenshotCounter.load(), before + 1);
    EXPECT_TRUE(log.HasMessage("Screenshot signalled " + std::to_string(before)));
    const std::vector<fs::path> files = Screenshots();
    ASSERT_EQ(files.size(), 1u);
    TIFF* tiff = TIFFOpen(files[0].c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    // The window's own width, rounded up to a multiple of four.
    EXPECT_EQ(int(w), (window_->Width() + 3) / 4 * 4);
    EXPECT_EQ(int(h), window_->Height());
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    platform::FillBackBufferAfterSwap(std::nullopt);
    // Asks for the top row first whatever the file's own orientation; 1 means the image was
    // decoded.
    ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tiff);
    // The middle of the window, cleared to the background; JPEG shifts
    // colours a little.
    const std::uint32_t middle = pixels[std::size_t(h / 2) * w + w / 2];
    EXPECT_NEAR(int(TIFFGetR(middle)), 40, 6);
    EXPECT_NEAR(int(TIFFGetG(middle)), 200, 6);
    EXPECT_NEAR(int(TIFFGetB(middle)), 90, 6);
}

TEST_F(MainLoop, ARemoteSessionDropsTheScreenshotRequestWithoutAFile) {
    MakeDocument();
    SetEmulateThinClient(true);
    GL::ScreenshotRequested = true;
    const std::int32_t before = GL::ScreenshotCounter.load();
    testsupport::LogCapture log;
    // The second pass shows that the request was dropped in full and not put off to a later frame.
    RunFrames(2);

    EXPECT_FALSE(GL::ScreenshotRequested.load());
    EXPECT_EQ(GL::ScreenshotCounter.load(), before);
    EXPECT_TRUE(Screenshots().empty());
    // rfind from position 0 can match only at the start, so npos means the message does not begin
    // with the word.
    for (const std::string& message : log.Messages()) EXPECT_EQ(message.rfind("Screenshot", 0), std::string::npos);
}

TEST_F(MainLoop, AVRRuntimeThatStopsRenderingIsDroppedAndTheDesktopGoesOn) {
    MakeDocument();
    auto wrapper = std::make_shared<CountingWrapper>();
    SetVRWrapper(wrapper);
    const std::uint64_t swaps = window_->SwapCount();
    RunFrames(2);
    EXPECT_EQ(wrapper->frames, 2);
    EXPECT_EQ(GetVRWrapper(), wrapper);

    wrapper->keepRendering = false;
    // The first of these passes asks, gets false and drops the wrapper; the other two run without
    // one. That makes 2 + 1 = 3 frames asked for, while the window swaps in all 2 + 3 = 5 passes.
    RunFrames(3);
    EXPECT_EQ(wrapper->frames, 3) << "asked once more, then never again";
    EXPECT_EQ(GetVRWrapper(), nullptr);
    EXPECT_EQ(wrapper->shutdowns, 1);
    EXPECT_TRUE(wrapper->stillSetAtShutdown) << "shut down before it is released";
    EXPECT_EQ(window_->SwapCount(), swaps + 5);
}

TEST_F(MainLoop, TheCursorAskedForOnAnotherThreadIsShownByTheNextPassOncePerChange) {
    MakeDocument();
    platform::InitCursors();
    // Taken after InitCursors, so that anything applied there does not count; the steps' numbers
    // are totals from this point on.
    const std::uint64_t shownBefore = platform::CursorApplications();
    struct Step {
        int asked;  // -2: nothing asked
        int shown;
        std::uint64_t applications;
    };
    // A form's west-east sizing edge, the same again, the text cursor, the
    // arrow again.
    for (const Step step : {Step{7, 7, 1}, Step{7, 7, 1}, Step{-2, 7, 1}, Step{1, 1, 2}, Step{0, 0, 3}}) {
        SCOPED_TRACE(step.asked);
        // Joined before the pass runs, so the request is complete by then and the pass cannot race
        // with it.
        if (step.asked != -2) std::thread([&] { platform::SetMouseCursor(step.asked); }).join();
        RunFrames(1);
        EXPECT_EQ(platform::ShownMouseCursor(), step.shown);
        // The total stays at 1 through the repeated 7 and the step that asks nothing, then rises
        // to 2 and 3 as the cursor really changes.
        EXPECT_EQ(platform::CursorApplications() - shownBefore, step.applications);
    }
}
