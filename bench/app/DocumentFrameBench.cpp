// The program's document frame without a scene (update, then
// GLDocument::Draw: no capture picture, no overlay, the GUI with nothing
// shown, the caption; then glFinish) against the root's empty GUI frame
// (the GUI framebuffer made ready, the tree drawn, the composite skipped)
// in the same window at the same size. The two frames alternate within one
// loop, each timed alone, so that a change of the machine's load between
// benchmarks weighs on both; "time_ratio" is the ratio of their medians
// (document to GUI; the goal is at most 1.1). Each against the empty GUI
// frame's own benchmark, what the update, the caption and the hover label
// cost alone (the label also with nothing hovered). Run under a virtual X
// server.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "app/document/GLDocument.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/GuiBenchDocument.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "import/server/StoreSCP.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/Percentile.h"

namespace {

constexpr int kWarmUpFrames = 5;

void UseSize(int width, int height) {
    NeedBenchWindow("Velkora document frame benchmark", 1920, 1080);
    // The caption and the hover label are drawn with the program's font.
    static const bool fonts = LoadFonts();
    static_cast<void>(fonts);
    GL::GuiScalePercent = 100;
    GL::ResizeWindow(width, height);
    GL::SelectViewportCell(GL::PackCell(0, 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
}

int HeightFor(int width) { return width == 1280 ? 720 : 1080; }

// The main loop's frame around a root: clear, update, draw, finish.
template <typename Draw>
void Frame(Control& root, Draw draw) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    root.Update();
    GL::ApplyCellViewport();
    draw();
    glFinish();
}

// The root's GUI frame as it was before the document drew layers of its own.
void GuiFrame(GuiBenchDocument& root) {
    Frame(root, [&] {
        root.CreateGuiFramebuffer();
        root.HeadControl::Draw();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        root.DrawGuiFramebuffer();
    });
}

std::shared_ptr<GLDocument> MakeDocument() {
    auto document = std::make_shared<GLDocument>();
    SetLockedDocument(document);
    return document;
}

void Release(std::shared_ptr<GLDocument>& document) {
    document->StoreServer->Stop();
    document->StopCapturePolling();
    SetLockedDocument(nullptr);
    document.reset();
}

void BM_EmptyGuiFrame(benchmark::State& state) {
    const int width = int(state.range(0));
    UseSize(width, HeightFor(width));
    auto root = MakeGuiBenchDocument(0);
    for (int i = 0; i < kWarmUpFrames; ++i) GuiFrame(*root);
    ThroughputTimer timer(state);
    for (auto _ : state) GuiFrame(*root);
    RecordBaseline("empty-gui-frame", width, timer.Finish(1));
    SetLockedDocument(nullptr);
}

// Seconds that `frame` takes.
template <typename Frame>
double Timed(Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration draws one empty GUI frame and one document frame, each
// with its own root as the locked document; the iteration's time is the
// document frame's.
void BM_DocumentFrame_NoScene(benchmark::State& state) {
    const int width = int(state.range(0));
    UseSize(width, HeightFor(width));
    auto root = MakeGuiBenchDocument(0);
    auto document = MakeDocument();
    const auto guiFrame = [&] {
        SetLockedDocument(root);
        GuiFrame(*root);
    };
    const auto documentFrame = [&] {
        SetLockedDocument(document);
        Frame(*document, [&] { document->Draw(); });
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        guiFrame();
        documentFrame();
    }
    std::vector<double> guiSeconds, documentSeconds;
    for (auto _ : state) {
        guiSeconds.push_back(Timed(guiFrame));
        documentSeconds.push_back(Timed(documentFrame));
        state.SetIterationTime(documentSeconds.back());
    }
    const double guiMedian = Percentile(guiSeconds, 50);
    state.counters["gui_frame_us"] = guiMedian * 1e6;
    if (guiMedian > 0) state.counters["time_ratio"] = Percentile(documentSeconds, 50) / guiMedian;
    Release(document);
}

// One part of the document's frame alone, after a whole frame; reported
// as its share of the empty GUI frame's time.
template <typename Part>
void MeasurePart(benchmark::State& state, Part part) {
    const int width = int(state.range(0));
    UseSize(width, HeightFor(width));
    auto document = MakeDocument();
    for (int i = 0; i < kWarmUpFrames; ++i) Frame(*document, [&] { document->Draw(); });
    ThroughputTimer timer(state);
    for (auto _ : state) {
        part(*document);
        glFinish();
    }
    const double partsPerSecond = timer.Finish(1);
    const auto found = BaselineThroughputs().find({"empty-gui-frame", width});
    if (found != BaselineThroughputs().end() && partsPerSecond > 0)
        state.counters["share_of_gui_frame"] = found->second / partsPerSecond;
    Release(document);
}

void BM_DocumentPart_Update(benchmark::State& state) {
    MeasurePart(state, [](GLDocument& document) { document.OnUpdate(); });
}

void BM_DocumentPart_Caption(benchmark::State& state) {
    MeasurePart(state, [](GLDocument& document) { document.DrawCaption(); });
}

// Two lines at the cursor, with the scene on and a scene controller.
void BM_DocumentPart_HoverLabel(benchmark::State& state) {
    const auto synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    SetCurrentMouseEvent(MouseEventArgs(300, 200, 0));
    MeasurePart(state, [](GLDocument& document) {
        document.SceneInput = true;
        document.HoverLabel = "1)\tLeft lung\n2)\tRight lung";
        document.DrawHoverLabel();
    });
    TheDataSynk.Set(nullptr);
}

// Nothing highlighted: the label is empty and draws nothing.
void BM_DocumentPart_HoverLabelNothingHovered(benchmark::State& state) {
    const auto synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    SetCurrentMouseEvent(MouseEventArgs(300, 200, 0));
    MeasurePart(state, [](GLDocument& document) {
        document.SceneInput = true;
        document.HoverLabel.clear();
        document.DrawHoverLabel();
    });
    TheDataSynk.Set(nullptr);
}

}  // namespace

BENCHMARK(BM_EmptyGuiFrame)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentFrame_NoScene)->Arg(1280)->Arg(1920)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentPart_Update)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentPart_Caption)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentPart_HoverLabel)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentPart_HoverLabelNothingHovered)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
