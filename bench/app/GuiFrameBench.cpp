// One GUI frame as the program's document draws it (update, then
// GLDocument::Draw: the GUI framebuffer made ready and cleared, the tree
// drawn into it, the composite over the window; then glFinish) at
// 1280 x 720 and 1920 x 1080 with 0, 500 and 2,000 bordered controls,
// against an empty frame (clear and glFinish) of the same size in the same
// window. Reports the ratio to the empty frame and the cost of one control.
// Two parts of the GUI frame are measured alone, against the same baseline:
// the GUI framebuffer made ready (its 4-sample colour and depth-stencil
// clear) and the composite over the window, each with no control (a GUI
// that drew nothing skips both) and with one (drawn, not counted, before
// each part, so both are done). Run under a virtual X server: the
// benchmarks need a window's context.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <map>
#include <memory>

#include "app/GuiFrame.h"
#include "app/document/GLDocument.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "gui/GuiBenchDocument.h"
#include "gui/framebuffer/Framebuffer.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using namespace guiframe;

std::shared_ptr<GLDocument> MakeDocument(int controls) { return MakeGuiBenchDocument<GLDocument>(controls); }

// Seconds per frame of the GUI without controls, per width.
std::map<int, double>& EmptyGuiSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

void BM_Frame_ClearAndFinish(benchmark::State& state) {
    const int width = int(state.range(0));
    UseSize(width, HeightFor(width));
    ThroughputTimer timer(state);
    for (auto _ : state) EmptyFrame();
    RecordBaseline("frame", width, timer.Finish(1));
    glDisable(GL_SCISSOR_TEST);
}

void BM_Frame_Gui(benchmark::State& state) {
    const int width = int(state.range(0));
    const int controls = int(state.range(1));
    UseSize(width, HeightFor(width));
    auto document = MakeDocument(controls);
    // The framebuffer, the program and the driver's state variants are
    // made in the first frames.
    for (int i = 0; i < kWarmUpFrames; ++i) GuiFrame(*document);
    ThroughputTimer timer(state);
    for (auto _ : state) GuiFrame(*document);
    const double framesPerSecond = timer.Finish(1);
    ReportAgainstBaseline(state, "frame", width, framesPerSecond);
    const double seconds = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0;
    if (controls == 0) EmptyGuiSeconds()[width] = seconds;
    const auto empty = EmptyGuiSeconds().find(width);
    if (controls > 0 && empty != EmptyGuiSeconds().end())
        state.counters["us_per_control"] = (seconds - empty->second) * 1e6 / controls;
    glDisable(GL_SCISSOR_TEST);
    SetLockedDocument(nullptr);
}

// Part of the frame alone, after the frames that make everything. With
// controls the tree is drawn into the GUI framebuffer before each part, as
// in a frame; only the part is timed.
template <typename Part>
void MeasurePart(benchmark::State& state, Part part) {
    const int width = int(state.range(0));
    const int controls = int(state.range(1));
    UseSize(width, HeightFor(width));
    auto document = MakeDocument(controls);
    for (int i = 0; i < kWarmUpFrames; ++i) GuiFrame(*document);
    glDisable(GL_SCISSOR_TEST);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (controls > 0)
            timer.Untimed([&] {
                // The tree alone, as the document's frame draws it into
                // the GUI framebuffer.
                glBindFramebuffer(GL_FRAMEBUFFER, HeadControl::GetGuiFramebuffer()->framebuffer);
                glDrawBuffer(GL_COLOR_ATTACHMENT0);
                document->HeadControl::Draw();
                glFinish();
            });
        part(*document);
        glFinish();
    }
    ReportAgainstBaseline(state, "frame", width, timer.Finish(1));
    SetLockedDocument(nullptr);
}

void BM_FramePart_GuiFramebufferClear(benchmark::State& state) {
    MeasurePart(state, [](HeadControl& document) { document.CreateGuiFramebuffer(); });
}

void BM_FramePart_Composite(benchmark::State& state) {
    MeasurePart(state, [](HeadControl& document) { document.DrawGuiFramebuffer(); });
}

}  // namespace

BENCHMARK(BM_Frame_ClearAndFinish)->Arg(1280)->Arg(1920)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Gui)
    ->Args({1280, 0})
    ->Args({1280, 500})
    ->Args({1280, 2000})
    ->Args({1920, 0})
    ->Args({1920, 500})
    ->Args({1920, 2000})
    ->Unit(benchmark::kMicrosecond);
// Window widths, then no control or one.
BENCHMARK(BM_FramePart_GuiFramebufferClear)->ArgsProduct({{1280, 1920}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePart_Composite)->ArgsProduct({{1280, 1920}, {0, 1}})->Unit(benchmark::kMicrosecond);
