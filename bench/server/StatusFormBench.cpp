// A GUI frame (the tree's update and drawing) with the connection status
// form shown in its detail view over an interface of 25 relay servers,
// beside the same frame without the form ("vs_baseline"). Reported, not
// gated: the detail text is rebuilt at most once a second, so most frames
// only compare texts. Run under a virtual X server: the labels need the
// window's context for their font.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/files/File.h"
#include "gl/window/Keyboard.h"
#include "gui/root/HeadControl.h"
#include "platform/input/VirtualKeys.h"
#include "server/connection/ServerInterface.h"
#include "server/status/MiddleManForm.h"
#include "server/wire/PortConfig.h"
#include "support/BaselineRatio.h"
#include "support/BenchFont.h"

namespace {

namespace fs = std::filesystem;

class BenchDocument : public HeadControl {
public:
    void DrawBackground(const Color&) override {}
};

// An interface of 25 servers (none answering; nothing connects) in a
// scratch program folder, for the run.
void NeedTwentyFiveServers() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    const fs::path folder = fs::temp_directory_path() / ("status-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Viewer");
    std::ofstream(folder / "Port.cfg") << "<ConnectionPort Value=\"9\"/>\n";
    std::ofstream list(folder / "Viewer" / "Viewer.ini");
    list << "25\n";
    for (int i = 1; i <= 25; ++i) list << "127.0.0." << i << "\n";
    list.close();
    PortConfig::Initialize((folder / "Port.cfg").string());
    WorkingDirectory = folder.string();
    CreateServerInterface();
}

std::shared_ptr<BenchDocument> MakeDocument(bool withForm) {
    NeedBenchFont("Velkora status form benchmark");
    NeedTwentyFiveServers();
    auto document = std::make_shared<BenchDocument>();
    SetLockedDocument(document);
    for (int i = 0; i < 200; ++i) {
        auto control = std::make_shared<Control>("Box", 10 + (i / 50) * 16, 10 + (i % 50) * 24, 20, 12);
        control->drawBorder = true;
        document->AddChild(control);
    }
    if (withForm) {
        auto form = std::make_shared<MiddleManForm>("MiddleManForm", 100, 445, 768, 90);
        document->AddChild(form);
        form->SetHidden(false);
        Keyboard::KeyState[platform::VK_SHIFT] = 0x80;
        MouseEventArgs click;
        form->OnLeftClick(click);
        Keyboard::KeyState[platform::VK_SHIFT] = 0;
    }
    return document;
}

void Frames(benchmark::State& state, bool withForm) {
    const auto document = MakeDocument(withForm);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        document->Update();
        document->Draw();
    }
    const double framesPerSecond = timer.Finish(1);
    if (withForm)
        ReportAgainstBaseline(state, "frame", 1, framesPerSecond);
    else
        RecordBaseline("frame", 1, framesPerSecond);
    SetLockedDocument(nullptr);
}

void BM_Frame_WithoutTheForm(benchmark::State& state) { Frames(state, false); }
void BM_Frame_WithTheDetailView(benchmark::State& state) { Frames(state, true); }

}  // namespace

BENCHMARK(BM_Frame_WithoutTheForm)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_WithTheDetailView)->UseRealTime()->Unit(benchmark::kMicrosecond);
