// Filing a folder of DICOM files (walk, parse, file) against ITK's GDCM
// series scan of the same folder: 300 CT slices of 512 x 512, and 3,000 small
// files of three series. The folders are written once into the temporary
// folder by the fixture writer's benchmark mode and kept for later runs.
// Only the filing is timed: what each side built is let go with the timer
// paused, as a viewer keeps its tree for as long as it shows it.
#include <benchmark/benchmark.h>
#include <itkGDCMSeriesFileNames.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/support/BenchmarkFolders.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/DicomDirectory.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;
using benchfolders::CountFiles;
using benchfolders::WarmPageCache;

struct Folder {
    std::string name;
    std::size_t files = 0;
    std::int64_t bytes = 0;
};

// The benchmark folders, warmed once.
const fs::path& BenchmarkRoot() {
    static const fs::path root = [] {
        const fs::path folder = benchfolders::BenchmarkFilesRoot();
        WarmPageCache(folder / "ct300");
        WarmPageCache(folder / "folder3000");
        return folder;
    }();
    return root;
}

Folder Described(const std::string& name) {
    Folder folder{name};
    folder.files = CountFiles(BenchmarkRoot() / name, &folder.bytes);
    return folder;
}

const Folder& FolderOf(int index) {
    static const Folder folders[] = {Described("ct300"), Described("folder3000")};
    return folders[index];
}

void ReportFiles(benchmark::State& state, const Folder& folder) {
    state.counters["files_per_s"] =
        benchmark::Counter(double(folder.files), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(folder.name);
}

void BM_Filing_ItkGdcmSeriesFileNames(benchmark::State& state) {
    const Folder& folder = FolderOf(int(state.range(0)));
    const std::string path = (BenchmarkRoot() / folder.name).string();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto names = itk::GDCMSeriesFileNames::New();
        names->SetDirectory(path);
        std::size_t files = 0;
        for (const std::string& uid : names->GetSeriesUIDs()) files += names->GetFileNames(uid).size();
        if (files != folder.files) state.SkipWithError("ITK listed another number of files");
        timer.Untimed([&] { names = nullptr; });
    }
    ReportFiles(state, folder);
    RecordBaseline("filing", state.range(0), timer.Finish(folder.bytes));
}

// Filing as the disc scan does, values over `maxReadLength` bytes left on disk.
void FileFolder(benchmark::State& state, std::uint32_t maxReadLength) {
    const Folder& folder = FolderOf(int(state.range(0)));
    const String path((BenchmarkRoot() / folder.name).string() + "\\");
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto directory = std::make_shared<DicomDirectory>();
        if (FileDicomFolder(*directory, path, true, maxReadLength) != folder.files)
            state.SkipWithError("files were not filed");
        timer.Untimed([&] { directory.reset(); });
    }
    ReportFiles(state, folder);
    ReportAgainstBaseline(state, "filing", state.range(0), timer.Finish(folder.bytes));
}

void BM_Filing_FileDicomFolder(benchmark::State& state) { FileFolder(state, FilingReadLength); }

// Every UID is longer than the scan's 16 bytes and stays on disk; the filing
// reads them from the head its parse read, so the read length should not
// matter any more. At 64 bytes they come with the parse itself: shown as the
// check that the scan's 16 costs nothing.
void BM_Filing_FileDicomFolderReadLength64(benchmark::State& state) { FileFolder(state, 64); }

BENCHMARK(BM_Filing_ItkGdcmSeriesFileNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Filing_FileDicomFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Filing_FileDicomFolderReadLength64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
