// The body-area scan walk over 300 CT slices of 512 x 512 (values over 32
// bytes left on disk, every file filed into a tree) against DCMTK reading
// the same files the same way (loadFile leaving values over 32 bytes, the
// pixel data among them, on disk), with the same SOP Instance UID check.
// The baseline does no filing, so the ratio is what the tree costs on top
// of the header read both make. The folder comes
// from the fixture writer's benchmark mode and is warmed first, so both
// read from the page cache.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/DirectoryTree.h"
#include "foundation/paths/NativePath.h"
#include "import/bodyarea/ScansFolderWalk.h"
#include "import/support/BenchmarkFolders.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;

struct Ct300 {
    String folder;
    std::size_t files = 0;
    std::int64_t bytes = 0;
};

const Ct300& Folder() {
    static const Ct300 ct300 = [] {
        const fs::path path = benchfolders::BenchmarkFilesRoot() / "ct300";
        benchfolders::WarmPageCache(path);
        Ct300 described{String(path.string() + "\\")};
        described.files = benchfolders::CountFiles(path, &described.bytes);
        return described;
    }();
    return ct300;
}

void Report(benchmark::State& state) {
    state.counters["files_per_s"] =
        benchmark::Counter(double(Folder().files), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ScansWalk_DcmtkHeaders(benchmark::State& state) {
    const Ct300& ct300 = Folder();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        std::size_t read = 0;
        ForEachFileInFolder(ct300.folder, true, [&](const String& path) {
            DcmFileFormat file;
            if (file.loadFile(ToNativePath(path).c_str(), EXS_Unknown, EGL_noChange, ScansWalkReadLength, ERM_autoDetect)
                    .bad())
                return;
            OFString uid;
            if (file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).good() && !uid.empty()) ++read;
        });
        if (read != ct300.files) state.SkipWithError("DCMTK read another number of files");
    }
    Report(state);
    RecordBaseline("scans-walk", 0, timer.Finish(ct300.bytes));
}

void BM_ScansWalk_WalkScansFolder(benchmark::State& state) {
    const Ct300& ct300 = Folder();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const DicomDirectory::Pointer directory = WalkScansFolder(ct300.folder);
        const auto patients = directory->GetPatients();
        if (patients.size() != 1 || patients[0]->GetStudies().at(0)->GetSeries().at(0)->GetImageCount() != ct300.files)
            state.SkipWithError("the walk filed another number of files");
    }
    Report(state);
    ReportAgainstBaseline(state, "scans-walk", 0, timer.Finish(ct300.bytes));
}

BENCHMARK(BM_ScansWalk_DcmtkHeaders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScansWalk_WalkScansFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
