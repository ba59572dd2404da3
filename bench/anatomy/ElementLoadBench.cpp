// Loading a body area's 2,000 meshes (the bench phantom's "Y1.zip.tiny",
// ASCII, and "Y1.binary.zip.tiny", binary) with ElementManager's
// LoadBodyAreaElements, decryption, cleaning, closedness and attaching
// included, against VTK's vtkPolyDataReader alone reading the same records
// serially from memory, already decrypted (goal on 8 cores: the whole load
// at least as fast, vs_baseline >= 1.0); and the same load on a pool of one
// thread. The bench phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile bench --out build/phantom/bench
#include <benchmark/benchmark.h>

#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/reference/ElementLoaderPool.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/support/ArchiveStructures.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/files/File.h"
#include "gui/widgets/ProgressIndicator.h"
#include "support/BaselineRatio.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

const std::string PhantomDir = VELKORA_BENCH_PHANTOM_DIR;
const char* const Archives[] = {"Y1.zip.tiny", "Y1.binary.zip.tiny"};

String ArchivePath(std::int64_t kind) { return String(PhantomDir + "/Viewer/Data/" + Archives[kind]); }

bool PhantomPresent(benchmark::State& state) {
    if (std::filesystem::exists(PhantomDir + "/Viewer/Data/Y1.binary.zip.tiny")) return true;
    state.SkipWithError(("no bench phantom in " + PhantomDir).c_str());
    return false;
}

// The catalogue of the bench phantom, read once.
void MakeManager() {
    static const bool made = [] {
        WorkingDirectory = PhantomDir;
        ElementManager::Initialize();
        return true;
    }();
    (void)made;
}

std::string Task(std::int64_t kind) { return std::string("load ") + Archives[kind]; }

void BM_SerialVtkReader(benchmark::State& state) {
    if (!PhantomPresent(state)) return;
    const std::vector<MeshArchiveRecord> records = anatomybench::DecryptedArchiveRecords(ArchivePath(state.range(0)));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        for (const MeshArchiveRecord& record : records) {
            auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
            reader->ReadFromInputStringOn();
            reader->SetInputString(record.bytes.data(), static_cast<int>(record.bytes.size()));
            reader->Update();
            benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfPoints());
        }
    }
    RecordBaseline(Task(state.range(0)), 0, timer.Finish(std::int64_t(records.size())));
    state.counters["meshes"] = double(records.size());
}

void Load(benchmark::State& state, std::optional<unsigned> processors) {
    if (!PhantomPresent(state)) return;
    MakeManager();
    SetElementLoaderProcessorCount(processors);
    const String path = ArchivePath(state.range(0));
    std::int64_t meshes = 0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        ElementGroup group(String("Anatomical Structures"), false, 5004664);
        ProgressIndicator progress;
        if (!ElementManager::LoadBodyAreaElements(&group, progress, path)) state.SkipWithError("the archive did not load");
        meshes = progress.GetTotal() / 3;
        timer.Untimed([&] {
            ProgressIndicator unload;
            ElementManager::UnloadElements(unload);
            group.ClearElements();
        });
    }
    ReportAgainstBaseline(state, Task(state.range(0)), 0, timer.Finish(meshes));
    state.counters["threads"] = double(ElementLoaderThreadCount());
    state.counters["processors"] = double(std::thread::hardware_concurrency());
    SetElementLoaderProcessorCount(std::nullopt);
}

void BM_LoadBodyAreaElements(benchmark::State& state) { Load(state, std::nullopt); }
void BM_LoadBodyAreaElementsOneThread(benchmark::State& state) { Load(state, 2u); }

}  // namespace

BENCHMARK(BM_SerialVtkReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBodyAreaElements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBodyAreaElementsOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
