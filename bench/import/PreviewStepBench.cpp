// Stepping with the wheel through the 300 CT slices of 512 x 512 in a
// 550 x 550 preview form: each step renders the next image into the view's
// texture. The first pass decodes every picture; the second runs over the
// pictures the images keep. The floor is DCMTK itself on the same files:
// a DicomImage made from the file, its window set and its 8-bit output made.
// Reports the time per step of both passes, their ratio to the floor
// ("vs_baseline" for the first pass) and the resident memory after each.
// Later iterations (and repetitions) place their pictures in memory the
// heap kept from earlier ones, so the process's first pass is reported on its
// own ("cold_first_ms_per_step"), with what the kept pictures made resident
// there ("RSS_kept_cold_MB"), and each pass's pictures by the heap they hold
// ("heap_kept_MB").
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImagesView.h"
#include "import/scan/DicomFileFiling.h"
#include "import/support/BenchmarkFolders.h"
#include "import/tree/DicomDirectory.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Slices = 300;

// CPU seconds of the calling thread: on a loaded machine the wall time
// counts the waits for a core as well.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string Folder() { return (benchfolders::BenchmarkFilesRoot() / "ct300").string(); }

// Megabytes in use on the heap of the calling thread's arena (the main
// one: pictures are made on the thread that renders).
double HeapInUseMegabytes() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void NeedContext() {
    platform::GLWindow* window = NeedBenchWindow("Preview steps", 64, 64);
    if (!window->MakeRenderContextCurrent()) std::abort();
}

void BM_PreviewStep_DcmtkFloor(benchmark::State& state) {
    benchfolders::WarmPageCache(Folder());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) files.push_back(entry.path().string());
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuSeconds();
        for (const std::string& file : files) {
            DicomImage picture(file.c_str());
            if (picture.getStatus() != EIS_Normal) {
                state.SkipWithError(DicomImage::getString(picture.getStatus()));
                return;
            }
            picture.setWindow(40, 400);
            benchmark::DoNotOptimize(picture.getOutputData(8));
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        cpu += ThreadCpuSeconds() - cpuStart;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    const double perFile = seconds / double(state.iterations()) / double(files.size());
    const double cpuPerFile = cpu / double(state.iterations()) / double(files.size());
    state.counters["ms_per_file"] = perFile * 1000.0;
    state.counters["cpu_ms_per_file"] = cpuPerFile * 1000.0;
    RecordBaseline("preview step", 0, 1.0 / perFile);
    RecordBaseline("preview step cpu", 0, 1.0 / cpuPerFile);
}

// The series of the folder, filed afresh: no picture decoded yet.
struct Filed {
    DicomDirectory::Pointer directory;
    ImportDicomSeries::Pointer series;
};

Filed FileFolder() {
    Filed filed;
    filed.directory = std::make_shared<DicomDirectory>();
    FileDicomFolder(*filed.directory, String(Folder() + "\\"), true, FilingReadLength);
    const auto patients = filed.directory->GetPatients();
    if (patients.size() == 1) filed.series = patients[0]->GetStudies().at(0)->GetSeries().at(0);
    if (!filed.series || filed.series->GetImageCount() != Slices) std::abort();
    return filed;
}

// Seconds for the wheel steps through every image, forward or back; the
// thread's CPU seconds are added to `cpu`.
double Pass(ImagesView& view, bool forward, double& cpu) {
    MouseEventArgs wheel;
    wheel.type = MouseEventType::Wheel;
    wheel.wheel = forward ? 1 : -1;
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    for (int step = 1; step < Slices; ++step) {
        MouseEventArgs e = wheel;
        view.OnMouseWheel(e);
    }
    cpu += ThreadCpuSeconds() - cpuStart;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PreviewStep_WheelThroughPreviewForm(benchmark::State& state) {
    NeedContext();
    benchfolders::WarmPageCache(Folder());
    double first = 0, second = 0, firstCpu = 0, secondCpu = 0, residentStart = 0, residentFirst = 0, residentSecond = 0;
    double heapKept = 0;
    // The process's first pass: every picture it keeps meets fresh memory.
    static double coldFirst = -1, residentKeptCold = 0;
    for (auto _ : state) {
        Filed filed = FileFolder();
        auto form = std::make_shared<DicomSeriesPreviewForm>("DicomSeriesPreviewForm", 0, 300, 550, 550);
        filed.series->SetCurrentImageIndex(0);
        residentStart = ResidentMegabytes();
        const double heapStart = HeapInUseMegabytes();
        form->SetSeries(filed.series);  // renders image 0
        const double firstPass = Pass(*form->GetView(), true, firstCpu);
        residentFirst = ResidentMegabytes();
        heapKept = HeapInUseMegabytes() - heapStart;
        if (coldFirst < 0) {
            coldFirst = firstPass;
            residentKeptCold = residentFirst - residentStart;
        }
        const double secondPass = Pass(*form->GetView(), false, secondCpu);
        residentSecond = ResidentMegabytes();
        first += firstPass;
        second += secondPass;
        state.SetIterationTime(firstPass);
        form.reset();
        filed = Filed();
    }
    const double steps = double(state.iterations()) * (Slices - 1);
    state.counters["first_ms_per_step"] = first / steps * 1000.0;
    state.counters["second_ms_per_step"] = second / steps * 1000.0;
    state.counters["first_cpu_ms_per_step"] = firstCpu / steps * 1000.0;
    state.counters["second_cpu_ms_per_step"] = secondCpu / steps * 1000.0;
    state.counters["RSS_start_MB"] = residentStart;
    state.counters["RSS_after_first_MB"] = residentFirst;
    state.counters["RSS_after_second_MB"] = residentSecond;
    state.counters["cold_first_ms_per_step"] = coldFirst / (Slices - 1) * 1000.0;
    state.counters["RSS_kept_cold_MB"] = residentKeptCold;
    state.counters["heap_kept_MB"] = heapKept;
    ReportAgainstBaseline(state, "preview step", 0, steps / first);
    ReportAgainstBaseline(state, "preview step", 0, steps / second, "second_vs_baseline");
    ReportAgainstBaseline(state, "preview step cpu", 0, steps / firstCpu, "cpu_vs_baseline");
}

}  // namespace

BENCHMARK(BM_PreviewStep_DcmtkFloor)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewStep_WheelThroughPreviewForm)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
