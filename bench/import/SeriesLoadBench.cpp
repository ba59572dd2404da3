// Loading a folder of 300 CT slices of 512 x 512 into a float volume: our
// folder filing + LoadVolume against ITK's GDCMSeriesFileNames +
// ImageSeriesReader with GDCMImageIO, and the same for the JPEG-lossless and
// RLE copies. Each load runs in a fresh process of this program, so the time
// includes no warm caches of the other and the peak RSS is the load's own;
// the child reports its time, peak RSS and a hash of the volume, and the
// hashes must agree.
#include <benchmark/benchmark.h>
#include <itkImage.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "import/support/BenchmarkFolders.h"
#include "import/support/ChildRun.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/DicomDirectory.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;
using benchfolders::CountFiles;
using benchfolders::WarmPageCache;
using FloatVolume = itk::Image<float, 3>;

constexpr const char* ChildVariable = "VELKORA_SERIES_LOAD_CHILD";
// The position in this list is the benchmark argument, and it also keys the baselines and the
// reference hashes. A new folder therefore needs a wider DenseRange in both registrations below.
const char* const Folders[] = {"ct300", "ct300-jpeg-lossless", "ct300-rle"};

// Holds one child's answer; ok stays false unless all three numbers were parsed, so the zeros are
// never taken for a measurement.
struct ChildResult {
    double seconds = 0;
    long peakKilobytes = 0;
    std::uint64_t hash = 0;
    bool ok = false;
};

// Gives null unless filing finds exactly one patient whose first study holds exactly one series,
// so a stray file of another series fails the load instead of skewing it.
FloatVolume::Pointer LoadOurs(const std::string& folder) {
    auto directory = std::make_shared<DicomDirectory>();
    FileDicomFolder(*directory, String(folder + "\\"), true, FilingReadLength);
    const auto patients = directory->GetPatients();
    if (patients.size() != 1) return nullptr;
    const auto series = patients[0]->GetStudies().at(0)->GetSeries();
    return series.size() == 1 ? series[0]->LoadVolume() : nullptr;
}

// In a child started with the variable set ("ours|itk:<folder>"): load,
// print "seconds peak_kB hash", and end the process before main.
const bool childRun = [] {
    // This runs during static initialisation. Without the variable it returns at once and the
    // benchmarks start as usual.
    const char* request = std::getenv(ChildVariable);
    if (!request) return false;
    const std::string text(request);
    // Splitting at the first colon leaves later ones in the path: "ours:/tmp/a:b" gives "ours" and
    // "/tmp/a:b".
    const std::size_t colon = text.find(':');
    const std::string who = text.substr(0, colon), folder = text.substr(colon + 1);
    // The clock covers filing as well as loading on our side; the hash is computed after both the
    // time and the peak are taken, so it adds to neither.
    const auto start = std::chrono::steady_clock::now();
    const FloatVolume::Pointer volume = who == "ours" ? LoadOurs(folder) : benchchild::LoadWithItk(folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char answer[128];
    std::snprintf(answer, sizeof answer, "%.6f %ld %llu", seconds, usage.ru_maxrss,
                  static_cast<unsigned long long>(benchchild::VolumeHash(volume)));
    benchchild::Answer(answer);
    // Leaves without static destructors or exit handlers; a null volume becomes exit status 1.
    std::_Exit(volume ? 0 : 1);
}();

ChildResult RunChild(const std::string& who, const fs::path& folder) {
    ChildResult result;
    std::string line;
    if (!benchchild::RunSelf(ChildVariable, who + ":" + folder.string(), line)) return result;
    // The %llu conversion needs exactly this type, which std::uint64_t need not be, hence the copy
    // afterwards.
    unsigned long long hash = 0;
    result.ok = std::sscanf(line.c_str(), "%lf %ld %llu", &result.seconds, &result.peakKilobytes, &hash) == 3;
    result.hash = hash;
    return result;
}

// The 300 slices and their compressed copies, written on first use.
const fs::path& SeriesRoot() {
    // Runs once, on the first call, which LoadInChildren makes before its loop, so writing and
    // warming are never timed.
    static const fs::path root = [] {
        const fs::path folder = benchfolders::BenchmarkFilesRoot();
        const fs::path script = VELKORA_DICOM_FIXTURES_SCRIPT;
        // If either copy is incomplete, both are made again.
        if (CountFiles(folder / "ct300-jpeg-lossless") != 300 || CountFiles(folder / "ct300-rle") != 300) {
            // The scratch folder sits under the same root so that the renames below stay on one
            // file system; leftovers of an interrupted run are cleared first.
            const fs::path scratch = folder / ".compressed";
            fs::remove_all(scratch);
            // Changing to the script's folder lets Python find the module to import.
            const std::string command = "cd '" + script.parent_path().string() + "' && " + VELKORA_PYTHON +
                                        " -c \"import dicom_fixtures as f; f.compressed_copies('" +
                                        (folder / "ct300").string() + "', '" + scratch.string() + "')\"";
            if (std::system(command.c_str()) != 0) std::abort();
            for (const char* name : {"jpeg-lossless", "rle"}) {
                // A rename cannot replace a folder that has files in it, so the old copy goes
                // first.
                fs::remove_all(folder / (std::string("ct300-") + name));
                fs::rename(scratch / (std::string("ct-") + name), folder / (std::string("ct300-") + name));
            }
            fs::remove_all(scratch);
        }
        for (const char* name : Folders) WarmPageCache(folder / name);
        return folder;
    }();
    return root;
}

std::map<std::int64_t, std::uint64_t>& ReferenceHashes() {
    static std::map<std::int64_t, std::uint64_t> hashes;
    return hashes;
}

// Starts one child per iteration, keeping the summed time, the largest peak and the last hash. The
// ITK run stores its hash and throughput for the folder; our run is then measured against them.
void LoadInChildren(benchmark::State& state, const std::string& who) {
    const fs::path folder = SeriesRoot() / Folders[state.range(0)];
    double seconds = 0;
    long peak = 0;
    std::uint64_t hash = 0;
    for (auto _ : state) {
        const ChildResult result = RunChild(who, folder);
        if (!result.ok) {
            state.SkipWithError("the load failed");
            return;
        }
        // Only the child's own measured time counts, not starting the process or hashing.
        state.SetIterationTime(result.seconds);
        seconds += result.seconds;
        peak = std::max(peak, result.peakKilobytes);
        hash = result.hash;
    }
    // The uncompressed size, 157,286,400 bytes, is used for the compressed copies too, so
    // throughputs compare across folders. Three loads taking 6 s in total give 78,643,200 bytes
    // per second.
    const double bytes = 300.0 * 512 * 512 * 2;
    const double throughput = seconds > 0 ? double(state.iterations()) * bytes / seconds : 0.0;
    state.counters["peak_RSS_MB"] = double(peak) / 1024.0;
    state.SetLabel(Folders[state.range(0)]);
    if (who == "itk") {
        ReferenceHashes()[state.range(0)] = hash;
        RecordBaseline("series load", state.range(0), throughput);
        return;
    }
    const auto reference = ReferenceHashes().find(state.range(0));
    // With the ITK benchmark filtered out there is no reference, and the hash comparison is passed
    // over.
    if (reference != ReferenceHashes().end() && reference->second != hash)
        state.SkipWithError("the volume differs from ITK's");
    ReportAgainstBaseline(state, "series load", state.range(0), throughput);
}

void BM_SeriesLoad_ItkGdcmSeriesReader(benchmark::State& state) { LoadInChildren(state, "itk"); }
void BM_SeriesLoad_FilingAndLoadVolume(benchmark::State& state) { LoadInChildren(state, "ours"); }

// ITK is registered first because our benchmark needs its hashes and baselines already recorded.
BENCHMARK(BM_SeriesLoad_ItkGdcmSeriesReader)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesLoad_FilingAndLoadVolume)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
