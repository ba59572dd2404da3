// Importing the 300-slice 512 x 512 CT, from the answer to the first frame
// that draws it, stage by stage as the import runs them: the series load
// (LoadVolume), the scene volume made of it (FromFloatImage with the
// series' name and window), the upload of the scene's volumes and the first
// frame drawing the volume's slice into a 512 x 512 target. The peer is
// ITK's ImageSeriesReader with GDCMImageIO into float plus one glTexImage3D
// (R32F) of that buffer on the same kind of context. Filing the folder
// comes before the answer (the series was shown to be chosen) and is not
// timed; neither is building the shader catalogue, which the program has
// from its start.
//
// Each side runs in a fresh process of this program, so the peak RSS is its
// own; the loaded voxels must hash alike on both sides. Reports each stage
// in milliseconds, the load's and the upload's ratio to the peer's, and the
// whole ("vs_baseline": the peer's time over ours; 1.5 = 1.5 times faster).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gl/shaders/ShaderManager.h"
#include "import/scan/DicomFileFiling.h"
#include "import/seriesimport/ImportedSeriesVolume.h"
#include "import/support/BenchmarkFolders.h"
#include "import/support/ChildRun.h"
#include "import/tree/DicomDirectory.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/Percentile.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Clock = std::chrono::steady_clock;
using FloatVolume = itk::Image<float, 3>;

constexpr const char* ChildVariable = "VELKORA_SERIES_IMPORT_CHILD";
constexpr const char* ChildBenchmark = "SeriesImportInChild";
constexpr int Side = 512;

// The stages of one import in seconds (the peer has no volume making and
// no frame), the peak RSS in kilobytes and the loaded voxels' hash.
struct Stages {
    std::array<double, 4> seconds{};
    long peakKilobytes = 0;
    unsigned long long hash = 0;
    double Total() const { return seconds[0] + seconds[1] + seconds[2] + seconds[3]; }
};
const char* const StageNames[] = {"load_ms", "FromFloatImage_ms", "upload_ms", "first_frame_ms"};

double Since(Clock::time_point& start) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    start = now;
    return seconds;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The frame: a 512 x 512 target showing the volume's extent, the slice
// through its centre drawn as the 2D view draws it.
bool DrawFirstFrame(VolumeTexture& set, const BasicVolumeTexture& volume) {
    GLuint framebuffer = 0, colour = 0;
    glCreateRenderbuffers(1, &colour);
    glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, Side, Side);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::dvec3 extent = glm::dvec3(volume.dimensions) * volume.spacing;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, extent.x, 0.0, extent.y, -2.0 * extent.z, 2.0 * extent.z);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    set.DrawSliceSimple(glm::dmat4(1.0), nullptr, extent / 2.0, glm::dvec3(0.0, 0.0, 1.0), nullptr);
    std::array<std::uint8_t, 4> centre{};
    glReadPixels(Side / 2, Side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    return centre[0] != 0 || centre[1] != 0 || centre[2] != 0;
}

bool ImportOurs(const std::string& folder, Stages& stages) {
    auto directory = std::make_shared<DicomDirectory>();
    FileDicomFolder(*directory, String(folder + "\\"), true, FilingReadLength);
    const auto patients = directory->GetPatients();
    if (patients.size() != 1) return false;
    const auto series = patients[0]->GetStudies().at(0)->GetSeries();
    if (series.size() != 1) return false;

    Clock::time_point start = Clock::now();
    FloatVolume::Pointer image = series[0]->LoadVolume();
    stages.seconds[0] = Since(start);
    if (!image) return false;
    stages.hash = benchchild::VolumeHash(image.GetPointer());
    start = Clock::now();
    const std::shared_ptr<SeriesVolume> volume = MakeImportedVolume(*series[0], image);
    image = nullptr;
    stages.seconds[1] = Since(start);
    if (!volume) return false;
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(volume);
    set->UploadAll();
    glFinish();
    stages.seconds[2] = Since(start);
    if (!set->IsAllUploaded()) return false;
    const bool drawn = DrawFirstFrame(*set, *volume);
    glFinish();
    stages.seconds[3] = Since(start);
    return drawn;
}

bool ImportItk(const std::string& folder, Stages& stages) {
    Clock::time_point start = Clock::now();
    const FloatVolume::Pointer image = benchchild::LoadWithItk(folder);
    stages.seconds[0] = Since(start);
    const auto size = image->GetLargestPossibleRegion().GetSize();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_R32F, GLsizei(size[0]), GLsizei(size[1]), GLsizei(size[2]), 0, GL_RED,
                 GL_FLOAT, image->GetBufferPointer());
    glFinish();
    stages.seconds[2] = Since(start);
    const bool uploaded = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_3D, 0);
    stages.hash = benchchild::VolumeHash(image.GetPointer());
    return uploaded;
}

// In a child started with the variable set ("ours|itk:<folder>"): one
// import, answered as "load volume upload frame peak_kB hash"; the process
// ends without tearing down what the import made.
void InChild(benchmark::State& state) {
    const std::string request = std::getenv(ChildVariable);
    const std::size_t colon = request.find(':');
    const std::string who = request.substr(0, colon), folder = request.substr(colon + 1);
    NeedBenchWindow("Series import", 64, 64);
    if (!ShaderManager::LoadShaders()) std::_Exit(2);
    Stages stages;
    bool ok = false;
    for (auto _ : state) ok = who == "ours" ? ImportOurs(folder, stages) : ImportItk(folder, stages);
    if (!ok) std::_Exit(1);
    stages.peakKilobytes = PeakKilobytes();
    char answer[256];
    std::snprintf(answer, sizeof answer, "%.6f %.6f %.6f %.6f %ld %llu", stages.seconds[0], stages.seconds[1],
                  stages.seconds[2], stages.seconds[3], stages.peakKilobytes, stages.hash);
    benchchild::Answer(answer);
    std::_Exit(0);
}

const bool childRegistered = [] {
    if (!std::getenv(ChildVariable)) return false;
    benchmark::RegisterBenchmark(ChildBenchmark, InChild)->Iterations(1);
    return true;
}();

bool RunChild(const std::string& who, Stages& stages) {
    const std::string folder = (benchfolders::BenchmarkFilesRoot() / "ct300").string();
    std::string answer;
    if (!benchchild::RunSelf(ChildVariable, who + ":" + folder, answer,
                             std::string("--benchmark_filter=^") + ChildBenchmark + "/"))
        return false;
    std::istringstream in(answer);
    for (double& seconds : stages.seconds) in >> seconds;
    in >> stages.peakKilobytes >> stages.hash;
    return bool(in);
}

// The median of each stage over the iterations, the largest peak.
Stages Imports(benchmark::State& state, const std::string& who) {
    benchfolders::WarmPageCache(benchfolders::BenchmarkFilesRoot() / "ct300");
    std::array<std::vector<double>, 4> seconds;
    Stages result;
    for (auto _ : state) {
        Stages stages;
        if (!RunChild(who, stages)) {
            state.SkipWithError("the import failed");
            return result;
        }
        for (std::size_t i = 0; i < seconds.size(); ++i) seconds[i].push_back(stages.seconds[i]);
        result.peakKilobytes = std::max(result.peakKilobytes, stages.peakKilobytes);
        result.hash = stages.hash;
        state.SetIterationTime(stages.Total());
    }
    for (std::size_t i = 0; i < seconds.size(); ++i) result.seconds[i] = Percentile(seconds[i], 50);
    for (std::size_t i = 0; i < seconds.size(); ++i) state.counters[StageNames[i]] = result.seconds[i] * 1000.0;
    state.counters["total_ms"] = result.Total() * 1000.0;
    state.counters["peak_RSS_MB"] = double(result.peakKilobytes) / 1024.0;
    return result;
}

Stages& Peer() {
    static Stages peer;
    return peer;
}

void BM_SeriesImport_ItkReaderAndTexImage3D(benchmark::State& state) {
    Peer() = Imports(state, "itk");
    if (Peer().Total() > 0) RecordBaseline("series import", 0, 1.0 / Peer().Total());
}

void BM_SeriesImport_AnswerToFirstFrame(benchmark::State& state) {
    const Stages ours = Imports(state, "ours");
    if (ours.Total() <= 0) return;
    if (Peer().hash != 0 && Peer().hash != ours.hash) state.SkipWithError("the voxels differ from ITK's");
    if (ours.seconds[0] > 0 && Peer().seconds[0] > 0) state.counters["load_vs_itk"] = Peer().seconds[0] / ours.seconds[0];
    if (ours.seconds[2] > 0 && Peer().seconds[2] > 0)
        state.counters["upload_vs_teximage"] = Peer().seconds[2] / ours.seconds[2];
    ReportAgainstBaseline(state, "series import", 0, 1.0 / ours.Total());
}

}  // namespace

BENCHMARK(BM_SeriesImport_ItkReaderAndTexImage3D)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesImport_AnswerToFirstFrame)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
