// Scanning a folder of 12 volumes (8 NIfTI .nii.gz of 256 x 256 x 180
// int16, 2 gzip NRRD, 2 MetaImage) into a collection, against ITK's reader
// with format detection over the same files and nibabel's
// get_fdata(dtype=float32). Trying the three readers in order must cost
// almost nothing beyond the detected reads. Each run reports its peak RSS
// ("peak_rss_MB", the process's so far: run one benchmark alone with
// --benchmark_filter for its own); ours reports "vs_baseline" (ITK) and
// "vs_nibabel".
#include <benchmark/benchmark.h>
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkMetaImageIOFactory.h>
#include <itkNiftiImageIOFactory.h>
#include <itkNrrdImageIOFactory.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/nifti/NiftiCollection.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/support/BenchmarkFolders.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;

const fs::path& VolumeFolder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "velkora-volume-bench";
        if (benchfolders::CountFiles(path) != 12) {
            const std::string command =
                std::string(VELKORA_PYTHON) + " " + VELKORA_VOLUME_FIXTURES_SCRIPT + " --bench '" + path.string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        benchfolders::WarmPageCache(path);
        return path;
    }();
    return folder;
}

std::int64_t VoxelBytes() { return 12ll * 256 * 256 * 180 * 4; }

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ItkDetectedReads(benchmark::State& state) {
    // Detection asks every registered format whether it can read a file.
    itk::NiftiImageIOFactory::RegisterOneFactory();
    itk::MetaImageIOFactory::RegisterOneFactory();
    itk::NrrdImageIOFactory::RegisterOneFactory();
    const fs::path& folder = VolumeFolder();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        std::vector<itk::Image<float, 3>::Pointer> images;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            auto reader = itk::ImageFileReader<itk::Image<float, 3>>::New();
            reader->SetFileName(entry.path().string());
            reader->Update();
            images.push_back(reader->GetOutput());
        }
        benchmark::DoNotOptimize(images.data());
        if (images.size() != 12) state.SkipWithError("not every volume was read");
    }
    RecordBaseline("volume-folder", 12, timer.Finish(VoxelBytes()));
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

// nibabel reads only the eight NIfTI files, in a process of its own that
// reports its seconds and peak RSS; its throughput counts those eight.
void NibabelReads(benchmark::State& state) {
    const std::string command = std::string(VELKORA_PYTHON) + " " + VELKORA_VOLUME_FIXTURES_SCRIPT +
                                " --nibabel-read '" + VolumeFolder().string() + "'";
    double total = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0, peak = 0;
        if (!pipe || std::fscanf(pipe, "%lf %lf", &seconds, &peak) != 2) state.SkipWithError("nibabel failed");
        if (pipe) pclose(pipe);
        state.SetIterationTime(seconds);
        state.counters["peak_rss_MB"] = peak;
        total += seconds;
    }
    const double niftiBytes = double(VoxelBytes()) * 8 / 12;
    if (total > 0) RecordBaseline("volume-folder-nibabel", 12, double(state.iterations()) * niftiBytes / total);
}

void ScanVolumeFolder(benchmark::State& state) {
    const fs::path& folder = VolumeFolder();
    const String text(folder.string());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        NiftiCollection collection;
        const int added = AddVolumeFolderToCollection(collection, text);
        if (added != 12) state.SkipWithError("not every volume was added");
        timer.Untimed([&] { collection.ClearFiles(); });
    }
    const double throughput = timer.Finish(VoxelBytes());
    ReportAgainstBaseline(state, "volume-folder", 12, throughput);
    ReportAgainstBaseline(state, "volume-folder-nibabel", 12, throughput, "vs_nibabel");
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

BENCHMARK(ItkDetectedReads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NibabelReads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ScanVolumeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
