// Archiving the 300-slice CT study (anonymise, write every file, write the
// index) against what a person would do with DCMTK's tools: `cp` of the
// folder and one `dcmodify` call making the same changes to every copy. The
// study is filed once, with its values read whole, so both sides start from
// what they need; each archiving of the same tree rewrites the same files,
// as archiving a study again does. Both sides take turns in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/scan/DicomFileFiling.h"
#include "import/support/BenchmarkFolders.h"
#include "import/tree/DicomDirectory.h"
#include "support/Percentile.h"

namespace {

namespace fs = std::filesystem;

// The elements archiving deletes at the top level; the patient's name and
// ID are replaced besides.
const char* const DeletedElements[] = {
    "0010,1005", "0010,0030", "0010,0032", "0010,1020", "0010,1030", "0010,2180", "0010,1001", "0010,21B0",
    "0010,4000", "0010,1000", "0010,1002", "0010,1040", "0010,2154", "0010,1060", "0010,1090", "0008,1080",
    "0038,0020", "0038,0021", "0008,0081", "0008,1040", "0008,0090", "0008,0092", "0008,0094", "0008,1050",
    "0008,1060", "0008,1048", "0008,0014", "0008,1010", "0008,1070", "0008,1155", "0008,2111", "0018,1000"};

fs::path Scratch() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("velkora-archive-bench-" + std::to_string(getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeToolCopy(benchmark::State& state, const fs::path& source) {
    const fs::path target = Scratch() / "tools";
    fs::remove_all(target);
    fs::create_directories(Scratch());
    std::string command = "cp -r '" + source.string() + "' '" + target.string() + "' && dcmodify -nb -q -imt";
    command += " -m '(0010,0010)=Left Occipital' -m '(0010,0020)=ANON7'";
    for (const char* element : DeletedElements) command += std::string(" -ea '(") + element + ")'";
    command += " '" + target.string() + "'/*";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp or dcmodify failed");
    return Seconds(start);
}

double TimeArchive(benchmark::State& state, ImportDicomStudy& study) {
    const auto start = std::chrono::steady_clock::now();
    study.Anonymise("ANON7", "Left Occipital");
    if (study.Archive(String((Scratch() / "Archive").string()), "ANON7", "Left Occipital").empty())
        state.SkipWithError("archiving failed");
    return Seconds(start);
}

void BM_Archive_Ct300(benchmark::State& state) {
    const fs::path source = benchfolders::BenchmarkFilesRoot() / "ct300";
    std::int64_t bytes = 0;
    const std::size_t files = benchfolders::CountFiles(source, &bytes);
    benchfolders::WarmPageCache(source);
    auto directory = std::make_shared<DicomDirectory>();
    // Values read whole: the archive writes from memory, as it does for a
    // study read back from the archive or received by the server.
    FileDicomFolder(*directory, String(source.string() + "\\"), true, 0xFFFFFFFFu);
    const auto patients = directory->GetPatients();
    if (patients.size() != 1 || patients[0]->GetStudyCount() != 1) {
        state.SkipWithError("the study did not file as one");
        return;
    }
    ImportDicomStudy& study = *patients[0]->GetStudies()[0];
    TimeToolCopy(state, source);
    TimeArchive(state, study);
    std::vector<double> tools, ours;
    for (auto _ : state) {
        tools.push_back(TimeToolCopy(state, source));
        ours.push_back(TimeArchive(state, study));
        state.SetIterationTime(ours.back());
    }
    fs::remove_all(Scratch());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    const double toolsMedian = Percentile(tools, 50), oursMedian = Percentile(ours, 50);
    state.counters["files"] = double(files);
    state.counters["tools_ms"] = toolsMedian * 1000;
    state.counters["ours_ms"] = oursMedian * 1000;
    state.counters["ours_MB_per_s"] = oursMedian > 0 ? double(bytes) / 1e6 / oursMedian : 0;
    state.counters["tools_MB_per_s"] = toolsMedian > 0 ? double(bytes) / 1e6 / toolsMedian : 0;
    if (oursMedian > 0) state.counters["vs_tools"] = toolsMedian / oursMedian;
}

BENCHMARK(BM_Archive_Ct300)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
