// Filing a folder of DICOM files (walk, parse, file) against ITK's GDCM
// series scan of the same folder: 300 CT slices of 512 x 512, and 3,000 small
// files of three series. The folders are written once into the temporary
// folder by the fixture writer's benchmark mode and kept for later runs.
// Only the filing is timed: what each side built is let go outside the time,
// as a viewer keeps its tree for as long as it shows it. Both sides run in
// turns in one benchmark, warmed alike.
#include <benchmark/benchmark.h>
#include <itkGDCMSeriesFileNames.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/support/BenchmarkFolders.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/DicomDirectory.h"
#include "support/Percentile.h"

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

// One filing by ITK's GDCM series scan, in seconds; what it built is let go
// outside the time.
double TimeItkSeriesScan(benchmark::State& state, const Folder& folder) {
    const std::string path = (BenchmarkRoot() / folder.name).string();
    const auto start = std::chrono::steady_clock::now();
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetDirectory(path);
    std::size_t files = 0;
    for (const std::string& uid : names->GetSeriesUIDs()) files += names->GetFileNames(uid).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (files != folder.files) state.SkipWithError("ITK listed another number of files");
    return seconds;
}

// One filing as the disc scan does it, values over `maxReadLength` bytes
// left on disk, in seconds.
double TimeFiling(benchmark::State& state, const Folder& folder, std::uint32_t maxReadLength) {
    const String path((BenchmarkRoot() / folder.name).string() + "\\");
    const auto start = std::chrono::steady_clock::now();
    auto directory = std::make_shared<DicomDirectory>();
    const std::size_t filed = FileDicomFolder(*directory, path, true, maxReadLength);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (filed != folder.files) state.SkipWithError("files were not filed");
    return seconds;
}

// ITK and ours take turns on the same warmed folder, each run once untimed
// first, so neither side is measured cold against the other warm and load
// changes during the run hit both. The benchmark's time is ours; the
// counters give both medians and the ratio of ITK's time to ours (how many
// times faster the filing is).
void FilingAgainstItk(benchmark::State& state, std::uint32_t maxReadLength) {
    const Folder& folder = FolderOf(int(state.range(0)));
    TimeItkSeriesScan(state, folder);
    TimeFiling(state, folder, maxReadLength);
    std::vector<double> itk, ours;
    for (auto _ : state) {
        itk.push_back(TimeItkSeriesScan(state, folder));
        ours.push_back(TimeFiling(state, folder, maxReadLength));
        state.SetIterationTime(ours.back());
    }
    ReportFiles(state, folder);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * folder.bytes);
    const double itkMedian = Percentile(itk, 50), oursMedian = Percentile(ours, 50);
    state.counters["itk_ms"] = itkMedian * 1000;
    state.counters["ours_ms"] = oursMedian * 1000;
    if (oursMedian > 0) state.counters["vs_itk"] = itkMedian / oursMedian;
}

void BM_Filing_FileDicomFolder(benchmark::State& state) { FilingAgainstItk(state, FilingReadLength); }

// Every UID is longer than the scan's 16 bytes and stays on disk; the filing
// reads them from the head its parse read, so the read length should not
// matter any more. At 64 bytes they come with the parse itself: shown as the
// check that the scan's 16 costs nothing.
void BM_Filing_FileDicomFolderReadLength64(benchmark::State& state) { FilingAgainstItk(state, 64); }

BENCHMARK(BM_Filing_FileDicomFolder)->Arg(0)->Arg(1)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filing_FileDicomFolderReadLength64)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
