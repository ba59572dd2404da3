// From the "Go" of the body-area selection to the first frame that shows the
// default phantom's Chest with every mesh attached: DataSynk::LoadBodyArea
// on the main thread (the scan converted from its 150 DICOM files on the
// first start, read back from the series cache on later ones, through the
// loader the document lends the scene), the structure load it posts to the
// OpenGL worker, the render tasks, and one frame of the scene at 1920 x 1080.
// As in the program, the structure load runs on an OpenGL worker with the
// window's background context while the main thread loads the scan, and
// the main thread runs the render tasks as they come until the worker is
// done.
//
// The baseline, in the same run: ITK's GDCM series reader on the same 150
// files plus VTK's vtkPolyDataReader reading the chest's mesh records one
// after the other from memory, decrypted beforehand. "x_baseline" is our
// time over the baseline's; goals: cached start <= 1.0, first start <= 1.5,
// and the first start within 1.5 times the cached one: the series cache is
// written beside the frames after the first, which do not wait for it.
// "longest_frame_gap_ms" is the first start's longest stretch without a
// frame: the load on the main thread. The default phantom is written on
// demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImage.h>
#include <itkImageSeriesReader.h>
#include <unistd.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "anatomy/support/ArchiveStructures.h"
#include "app/document/SceneHookFill.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/window/CommandFence.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/data/DeferredCacheWrite.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr std::int32_t Chest = 2;
const fs::path Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;
const char* const Task = "chest start";

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

bool PhantomPresent(benchmark::State& state) {
    if (fs::exists(Phantom / "Viewer" / "Scans" / "2")) return true;
    state.SkipWithError(("no default phantom in " + Phantom.string()).c_str());
    return false;
}

// Runs the render tasks as the program's frames would until every OpenGL
// worker task posted so far has run: the worker takes its tasks in order.
void RunRenderTasksUntilWorkerIsIdle() {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> idle = done->get_future();
    PostGLTask("scene start bench: worker idle", [done] { done->set_value(); });
    do RenderTaskQueue::RunAll();
    while (idle.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    RenderTaskQueue::RunAll();
}

// The program's folder for the run: the phantom's "Viewer" copied beside
// it, its reference data read, and the scene controller made as the
// document makes it.
struct SceneProgram {
    fs::path folder = fs::temp_directory_path() / ("velkora-scene-start-" + std::to_string(getpid()));
    std::shared_ptr<Control> document;
    std::shared_ptr<DataSynk> synk;

    SceneProgram() {
        NeedGLWorker(*NeedBenchWindow("Velkora scene start benchmark", Width, Height));
        static const bool fonts = LoadFonts();
        static_cast<void>(fonts);
        GL::GuiScalePercent = 100;
        GL::ResizeWindow(Width, Height);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(Phantom / "Viewer", folder / "Viewer", fs::copy_options::recursive);
        WorkingDirectory = folder.string();
        static const bool manager = [] {
            ElementManager::Initialize();
            return true;
        }();
        static_cast<void>(manager);
        LoadBodyAreaDefinitions();
        LoadTumorStages();
        CurrentSettings.Set(CurrentDrawSettings());
        document = std::make_shared<Control>("Document", 0, 0, Width, Height);
        SetLockedDocument(document);
        FillSceneHooks();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
    }
    ~SceneProgram() {
        TheDataSynk.Set(nullptr);
        synk.reset();
        SetBodyAreaSeriesLoader({});
        SetCenterOnTargetHook({});
        SetLockedDocument(nullptr);
        Element::HideAll();
        CurrentBodyAreaNumber = 0;
        fs::remove_all(folder);
    }

    // No body area: the next start loads everything again.
    void Leave() {
        synk->ChangeBodyArea(-1);
        RunRenderTasksUntilWorkerIsIdle();
    }

    void Frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        synk->Update();
        GL::ApplyCellViewport();
        synk->Draw();
        glFinish();
    }

    // "Go": the load with the structure load beside it on the worker, the
    // render tasks, then the first frame. Returns the main thread's gap.
    Clock::duration Start() {
        const Clock::time_point go = Clock::now();
        synk->ChangeBodyArea(Chest);
        const Clock::duration gap = Clock::now() - go;
        RunRenderTasksUntilWorkerIsIdle();
        Frame();
        return gap;
    }

    // The scan, and how many structures got their mesh.
    std::size_t Loaded() const {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture();
        if (!area || !volumes || volumes->GetCount() != 1) return 0;
        return area->GetAnatomicalStructures().GetElementCount();
    }
};

std::vector<std::string> ChestFiles() {
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetDirectory((Phantom / "Viewer" / "Scans" / "2").string());
    const std::vector<std::string> series = names->GetSeriesUIDs();
    return series.empty() ? std::vector<std::string>() : names->GetFileNames(series.front());
}

void BM_ItkSeriesAndVtkMeshes(benchmark::State& state) {
    if (!PhantomPresent(state)) return;
    const std::vector<std::string> files = ChestFiles();
    WorkingDirectory = Phantom.string();
    const std::vector<MeshArchiveRecord> records = anatomybench::DecryptedArchiveRecords(BodyAreaElementsPath(Chest));
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        using Volume = itk::Image<float, 3>;
        auto reader = itk::ImageSeriesReader<Volume>::New();
        reader->SetImageIO(itk::GDCMImageIO::New());
        reader->SetFileNames(files);
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetBufferPointer());
        for (const MeshArchiveRecord& record : records) {
            auto meshReader = vtkSmartPointer<vtkPolyDataReader>::New();
            meshReader->ReadFromInputStringOn();
            meshReader->SetInputString(record.bytes.data(), static_cast<int>(record.bytes.size()));
            meshReader->Update();
            benchmark::DoNotOptimize(meshReader->GetOutput()->GetNumberOfPoints());
        }
        const double seconds = Seconds(Clock::now() - start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    RecordBaseline(Task, 0, double(state.iterations()) / total);
    state.counters["files"] = double(files.size());
    state.counters["meshes"] = double(records.size());
}

// cached: the series cache is kept between starts; otherwise it is removed
// so every start converts the DICOM files.
void MeasureStart(benchmark::State& state, bool cached) {
    if (!PhantomPresent(state)) return;
    SceneProgram program;
    const fs::path cache = program.folder / "Images";
    if (cached) {
        program.Start();
        program.Leave();
        // The cache is written beside the frames after the first one.
        WaitForVolumeCacheWrites();
    }
    double total = 0.0;
    std::size_t meshes = 0;
    Clock::duration longestGap{};
    for (auto _ : state) {
        if (!cached) fs::remove_all(cache);
        const Clock::time_point start = Clock::now();
        const Clock::duration gap = program.Start();
        const double seconds = Seconds(Clock::now() - start);
        state.SetIterationTime(seconds);
        total += seconds;
        longestGap = std::max(longestGap, gap);
        meshes = program.Loaded();
        if (meshes == 0) state.SkipWithError("the chest did not load");
        program.Leave();
        // Untimed: no write of this start may land in the next one.
        WaitForVolumeCacheWrites();
    }
    const double perSecond = double(state.iterations()) / total;
    const auto found = BaselineThroughputs().find({Task, 0});
    if (found != BaselineThroughputs().end() && perSecond > 0) state.counters["x_baseline"] = found->second / perSecond;
    state.counters["longest_frame_gap_ms"] = Seconds(longestGap) * 1000.0;
    state.counters["meshes"] = double(meshes);
}

void BM_SceneStart_First(benchmark::State& state) { MeasureStart(state, false); }
void BM_SceneStart_Cached(benchmark::State& state) { MeasureStart(state, true); }

}  // namespace

BENCHMARK(BM_ItkSeriesAndVtkMeshes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SceneStart_First)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SceneStart_Cached)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
