// The "Disc" tab's scan: ProcessFolderThread on its own thread, as the
// folder dialog's thread runs it, making a patient row for each new patient
// while the main thread draws frames of the document holding the browser
// and the tab back to back, as the program's main loop does. Two folders:
// "folder3000" (one patient, 3 series of 1,000 small files), where the parse
// dominates, and "patients300" (300 patients of 10 small images), where the
// rows do. Peers in the same iteration, in turns on the same warmed folder:
// FileDicomFolder into a bare tree (the same parse, no tab, no frames) and
// ITK's GDCMSeriesFileNames. What each side built is let go outside the time.
//
// Reports files per second of each side, the scan's time over the bare
// filing's ("vs_bare", goal at most 1.3), and the frames drawn during the
// scan: their count, median and longest. To tell the rows' cost from the
// frames' (which share the processors with the parse), the same scan also
// runs with no frames drawn ("undrawn_vs_bare"), and the processor time of
// the thread that files (and makes the rows) is given for the bare filing and
// for the undrawn scan ("bare_thread_ms", "undrawn_thread_ms").
#include <benchmark/benchmark.h>
#include <itkGDCMSeriesFileNames.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/root/HeadControl.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/scan/DicomFileFiling.h"
#include "import/studies/PatientBrowserSlot.h"
#include "import/support/BenchmarkFolders.h"
#include "import/tree/DicomDirectory.h"
#include "import/tree/PatientTrees.h"
#include "support/BenchFont.h"
#include "support/BenchWindow.h"
#include "support/Percentile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int WindowWidth = 1600, WindowHeight = 1000;

struct Folder {
    std::string name;
    std::size_t files = 0;
    std::size_t patients = 0;
};

fs::path PathOf(const Folder& folder) { return benchfolders::BenchmarkFilesRoot() / folder.name; }

Folder Described(const std::string& name, std::size_t patients) {
    Folder folder{name, 0, patients};
    benchfolders::WarmPageCache(PathOf(folder));
    folder.files = benchfolders::CountFiles(PathOf(folder));
    return folder;
}

// The two folders, warmed once.
const Folder& FolderOf(int index) {
    static const Folder folders[] = {Described("folder3000", 1), Described("patients300", 300)};
    return folders[index];
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The calling thread's processor time in seconds: the filing (and, in the
// tab, the rows) runs on it, and on a shared machine its processor time
// varies less than the wall time.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double TimeItkSeriesScan(benchmark::State& state, const Folder& folder) {
    const auto start = Clock::now();
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetDirectory(PathOf(folder).string());
    std::size_t files = 0;
    for (const std::string& uid : names->GetSeriesUIDs()) files += names->GetFileNames(uid).size();
    const double seconds = Seconds(start);
    if (files != folder.files) state.SkipWithError("ITK listed another number of files");
    return seconds;
}

struct Timing {
    double seconds = 0;
    double threadSeconds = 0;  // the filing thread's processor time
    std::vector<double> frameSeconds;
};

Timing TimeBareFiling(benchmark::State& state, const Folder& folder) {
    const String path(PathOf(folder).string() + "\\");
    auto directory = std::make_shared<DicomDirectory>();
    Timing timing;
    const auto start = Clock::now();
    const double thread = ThreadSeconds();
    const std::size_t filed = FileDicomFolder(*directory, path, true, FilingReadLength);
    timing.threadSeconds = ThreadSeconds() - thread;
    timing.seconds = Seconds(start);
    if (filed != folder.files || directory->GetPatientCount() != folder.patients)
        state.SkipWithError("the bare filing filed another tree");
    return timing;
}

// The program's window as far as the tab needs it: the document, a browser
// of the program's size holding the "Disc" tab, and the disc tree's slot.
class DiscTab {
public:
    DiscTab() {
        NeedBenchWindow("Disc scan", WindowWidth, WindowHeight);
        NeedBenchFont("Disc scan");
        static const bool pictures = TextureManager::Instance().LoadAllResources() != 0;
        (void)pictures;
        GL::GuiScalePercent = 100;
        GL::ResizeWindow(WindowWidth, WindowHeight);
        document = std::make_shared<HeadControl>();
        SetLockedDocument(document);
        browser = std::make_shared<Control>("PatientBrowserForm", 30, 50, 1100, 700);
        document->AddChild(browser);
        PatientBrowserSlot.Set(browser);
        FolderPatientsSlot.Set(std::make_shared<DicomDirectory>());
        panel = ImportPatientSelectionForm::Create("ImportPatientSelectionForm", 40, 10, 1000, 600);
        browser->AddChild(panel);
        document->Relayout();
    }
    ~DiscTab() {
        panel->DoClearPatients();
        browser->RemoveChild(panel);
        document->RemoveChild(browser);
        PatientBrowserSlot.Set(nullptr);
        FolderPatientsSlot.Set(nullptr);
        SetLockedDocument(nullptr);
    }

    // One frame of the main loop.
    void DrawFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        GL::ApplyCellViewport();
        GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        document->Update();
        document->Draw();
        glFinish();
    }

    std::shared_ptr<HeadControl> document;
    std::shared_ptr<Control> browser;
    std::shared_ptr<ImportPatientSelectionForm> panel;
};

// The tab emptied outside the time, then the scan on its own thread with
// frames drawn here until it ends (or, without `drawing`, this thread idle).
Timing TimeDiscScan(benchmark::State& state, DiscTab& tab, const Folder& folder, bool drawing) {
    tab.panel->DoClearPatients();
    tab.DrawFrame();
    Timing timing;
    std::atomic<bool> done{false};
    const String path(PathOf(folder).string());
    const auto start = Clock::now();
    std::thread scan([&] {
        const double thread = ThreadSeconds();
        tab.panel->ProcessFolderThread(path);
        timing.threadSeconds = ThreadSeconds() - thread;
        done = true;
    });
    while (drawing && !done) {
        const auto frame = Clock::now();
        tab.DrawFrame();
        timing.frameSeconds.push_back(Seconds(frame));
    }
    scan.join();
    timing.seconds = Seconds(start);
    const DicomDirectory::Pointer tree = FolderPatientsSlot.Get();
    if (!tree || tree->GetPatientCount() != folder.patients || tab.panel->GetPatients().size() != folder.patients)
        state.SkipWithError("the scan filed another tree");
    return timing;
}

void BM_DiscScan(benchmark::State& state) {
    const Folder& folder = FolderOf(int(state.range(0)));
    DiscTab tab;
    // Each side once untimed, so that none is measured cold.
    TimeItkSeriesScan(state, folder);
    TimeBareFiling(state, folder);
    TimeDiscScan(state, tab, folder, true);
    std::vector<double> itk, bare, scan, undrawn, bareThread, scanThread, frames;
    double longestFrame = 0;
    for (auto _ : state) {
        itk.push_back(TimeItkSeriesScan(state, folder));
        const Timing bareTiming = TimeBareFiling(state, folder);
        bare.push_back(bareTiming.seconds);
        bareThread.push_back(bareTiming.threadSeconds);
        const Timing undrawnTiming = TimeDiscScan(state, tab, folder, false);
        undrawn.push_back(undrawnTiming.seconds);
        scanThread.push_back(undrawnTiming.threadSeconds);
        const Timing timing = TimeDiscScan(state, tab, folder, true);
        scan.push_back(timing.seconds);
        state.SetIterationTime(timing.seconds);
        for (const double frame : timing.frameSeconds) {
            frames.push_back(frame);
            if (frame > longestFrame) longestFrame = frame;
        }
    }
    state.SetLabel(folder.name);
    const double files = double(folder.files);
    const double itkMedian = Percentile(itk, 50), bareMedian = Percentile(bare, 50),
                 scanMedian = Percentile(scan, 50);
    state.counters["scan_files_per_s"] = files / scanMedian;
    state.counters["bare_files_per_s"] = files / bareMedian;
    state.counters["itk_files_per_s"] = files / itkMedian;
    state.counters["vs_bare"] = scanMedian / bareMedian;
    state.counters["undrawn_vs_bare"] = Percentile(undrawn, 50) / bareMedian;
    state.counters["bare_thread_ms"] = Percentile(bareThread, 50) * 1000;
    state.counters["undrawn_thread_ms"] = Percentile(scanThread, 50) * 1000;
    state.counters["frames_per_scan"] = double(frames.size()) / double(state.iterations());
    state.counters["frame_median_ms"] = Percentile(frames, 50) * 1000;
    state.counters["frame_longest_ms"] = longestFrame * 1000;
}

BENCHMARK(BM_DiscScan)->Arg(0)->Arg(1)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
