// The recent view over a local archive of 200 series (20 patients, one study
// of 10 series each, two CT slices of 512 x 512 per series), with 10 recent
// imports spread evenly over the tree, the last one in its last series: the
// walk that finds them passes every archived series.
//
// Two trees take turns in one run, both fresh for every measurement (a key
// once completed stays in the series' map):
// - "filed": the archive as the reader files it, each series' map holding
//   the study's UID, so the key is complete from the index alone;
// - "uid_from_file": the same patients, studies, series attributes and image
//   objects, with the study's UID left out of each series' map, as the
//   reader filed it before it stored that UID; the key's first part is then
//   read from the series' first file, which the archive image reads whole.
// The archive's files are in the page cache (just written), so the second
// tree's figure leaves out the disc.
//
// Measures VisibleStudiesForm::ShowRecent, run as the study form's task runs
// it, on a thread without an OpenGL context (the previews' GL set-up goes to
// the render task queue, drained afterwards outside the time), and the
// FindSeriesByKey walk of the 10 keys alone. Reports the medians of wall and
// thread CPU time of both trees and their ratio.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/groups/ControlGroup.h"
#include "import/dicom/DicomTag.h"
#include "import/scan/DicomFileFiling.h"
#include "import/seriesimport/RecentImports.h"
#include "import/studies/StudyInfo.h"
#include "import/studies/VisibleStudiesForm.h"
#include "import/tree/DicomDirectory.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "import/tree/PatientTrees.h"
#include "support/BenchFont.h"
#include "support/Percentile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Patients = 20;
constexpr int SeriesPerStudy = 10;
constexpr int SlicesPerSeries = 2;
constexpr int Side = 512;
constexpr int RecentCount = 10;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing Measure(const std::function<void()>& work) {
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpuSeconds() - cpuStart};
}

// One CT slice of the source study of patient `patient`, series `series`.
bool WriteSlice(const fs::path& path, int patient, int series, int instance) {
    const std::string study = "1.2.826.0.1.3680043.10.1447.7." + std::to_string(patient + 1);
    const std::string seriesUid = study + "." + std::to_string(series + 1);
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
    data.putAndInsertString(DCM_SOPInstanceUID, (seriesUid + "." + std::to_string(instance)).c_str());
    data.putAndInsertString(DCM_StudyInstanceUID, study.c_str());
    data.putAndInsertString(DCM_SeriesInstanceUID, seriesUid.c_str());
    data.putAndInsertString(DCM_PatientName, ("Recent^Patient" + std::to_string(patient + 1)).c_str());
    data.putAndInsertString(DCM_PatientID, ("REC-" + std::to_string(patient + 1)).c_str());
    data.putAndInsertString(DCM_PatientSex, "F");
    data.putAndInsertString(DCM_PatientAge, "042Y");
    data.putAndInsertString(DCM_StudyDate, "20240102");
    data.putAndInsertString(DCM_StudyTime, "101500");
    data.putAndInsertString(DCM_StudyDescription, "Chest");
    data.putAndInsertString(DCM_Modality, "CT");
    data.putAndInsertString(DCM_SeriesNumber, std::to_string(series + 1).c_str());
    data.putAndInsertString(DCM_SeriesDate, "20240102");
    data.putAndInsertString(DCM_SeriesTime, ("1016" + std::to_string(10 + series)).c_str());
    data.putAndInsertString(DCM_SeriesDescription, ("Series " + std::to_string(series + 1)).c_str());
    data.putAndInsertString(DCM_InstanceNumber, std::to_string(instance).c_str());
    data.putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(instance)).c_str());
    data.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    data.putAndInsertString(DCM_PixelSpacing, "0.7\\0.7");
    data.putAndInsertUint16(DCM_Rows, Side);
    data.putAndInsertUint16(DCM_Columns, Side);
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 12);
    data.putAndInsertUint16(DCM_HighBit, 11);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    std::vector<std::uint16_t> pixels(std::size_t(Side) * Side);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint16_t((i + 37 * instance) % 4096);
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    fs::create_directories(path.parent_path());
    return file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).good();
}

fs::path SlicePath(const fs::path& source, int patient, int series, int instance) {
    std::string patientFolder = "p", seriesFolder = "s";
    patientFolder += std::to_string(patient);
    seriesFolder += std::to_string(series);
    return source / patientFolder / seriesFolder / (std::to_string(instance) + ".dcm");
}

// The local archive the benchmarks read: made by the archiving itself from
// a written source study per patient, in a folder removed at exit.
struct BenchArchive {
    fs::path root;
    String folder;
    std::vector<String> indexPaths;

    ~BenchArchive() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};

const BenchArchive* Archive() {
    static const std::unique_ptr<BenchArchive> made = []() -> std::unique_ptr<BenchArchive> {
        auto archive = std::make_unique<BenchArchive>();
        archive->root = fs::temp_directory_path() / ("velkora-recent-bench-" + std::to_string(getpid()));
        const fs::path source = archive->root / "source";
        for (int patient = 0; patient < Patients; ++patient)
            for (int series = 0; series < SeriesPerStudy; ++series)
                for (int instance = 1; instance <= SlicesPerSeries; ++instance)
                    if (!WriteSlice(SlicePath(source, patient, series, instance), patient, series, instance))
                        return nullptr;
        auto filed = std::make_shared<DicomDirectory>();
        // Values read whole, as the archiving of a received study finds them.
        FileDicomFolder(*filed, String(source.string() + "\\"), true, 0xFFFFFFFFu);
        archive->folder = String((archive->root / "Archive").string());
        int number = 0;
        for (const ImportDicomPatient::Pointer& patient : filed->GetPatients())
            for (const ImportDicomStudy::Pointer& study : patient->GetStudies()) {
                const String id = "ANON" + String(std::to_string(++number));
                const String name = "Recent Bench " + String(std::to_string(number));
                study->Anonymise(id, name);
                const String index = study->Archive(archive->folder, id, name);
                if (index.empty()) return nullptr;
                archive->indexPaths.push_back(archive->folder + "\\" + index);
            }
        fs::remove_all(source);
        if (archive->indexPaths.size() != std::size_t(Patients)) return nullptr;
        return archive;
    }();
    return made.get();
}

// The archive tree as the reader files it today.
DicomDirectory::Pointer ReadArchive(const BenchArchive& archive) {
    auto directory = std::make_shared<DicomDirectory>();
    for (const String& index : archive.indexPaths)
        if (!directory->LoadArchiveIndex(archive.folder, index)) return nullptr;
    return directory;
}

// The attributes the reader gives each level from the index; the series'
// list leaves out the Study Instance UID on purpose.
constexpr DicomTag PatientTags[] = {DicomTags::PatientID, DicomTags::PatientName,
                                                         DicomTags::PatientSex, DicomTags::PatientAge};
constexpr DicomTag StudyTags[] = {DicomTags::StudyInstanceUID, DicomTags::StudyDate,
                                                       DicomTags::StudyTime,        DicomTags::StudyDescription,
                                                       DicomTags::StudyID,          DicomTags::AccessionNumber};
constexpr DicomTag SeriesTags[] = {
    DicomTags::SeriesInstanceUID, DicomTags::SeriesNumber,      DicomTags::SeriesDate,     DicomTags::SeriesTime,
    DicomTags::Modality,          DicomTags::SeriesDescription, DicomTags::PatientPosition};

// `filed` again, node by node in the reader's order, each series' map
// without the study's UID. The images are filed's own (their first files
// unread, the middle pictures the classification decoded kept), so `filed`
// must outlive the copy.
DicomDirectory::Pointer WithoutStudyUidInSeries(const DicomDirectory& filed) {
    auto copy = std::make_shared<DicomDirectory>();
    for (const ImportDicomPatient::Pointer& patient : filed.GetPatients()) {
        auto patientCopy = std::make_shared<ImportDicomPatient>();
        patientCopy->SetDirectory(copy);
        for (const DicomTag tag : PatientTags) patientCopy->SetTag(tag, patient->GetTag(tag));
        patientCopy->SetArchiveDate(patient->GetArchiveDate());
        copy->AddPatient(patientCopy);
        for (const ImportDicomStudy::Pointer& study : patient->GetStudies()) {
            auto studyCopy = std::make_shared<ImportDicomStudy>();
            studyCopy->SetPatient(patientCopy);
            for (const DicomTag tag : StudyTags) studyCopy->SetTag(tag, study->GetTag(tag));
            patientCopy->AddStudy(studyCopy);
            for (const ImportDicomSeries::Pointer& series : study->GetSeries()) {
                auto seriesCopy = std::make_shared<ImportDicomSeries>();
                seriesCopy->SetStudy(studyCopy);
                for (const DicomTag tag : SeriesTags) seriesCopy->SetTag(tag, series->GetTag(tag));
                studyCopy->AddSeries(seriesCopy);
                for (const ImportDicomImage::Pointer& image : series->GetImages()) seriesCopy->AddImage(image);
            }
            studyCopy->Classify();
        }
    }
    return copy;
}

// Both trees made fresh; `filed` is kept for the images the other shares.
struct Trees {
    DicomDirectory::Pointer filed;
    DicomDirectory::Pointer uidFromFile;
    DicomDirectory::Pointer filedForCopy;
};

Trees FreshTrees(const BenchArchive& archive) {
    Trees trees;
    trees.filed = ReadArchive(archive);
    trees.filedForCopy = ReadArchive(archive);
    if (trees.filedForCopy) trees.uidFromFile = WithoutStudyUidInSeries(*trees.filedForCopy);
    return trees;
}

// Every 20th series in walk order, the last the tree's last series.
std::vector<String> RecentKeys(const DicomDirectory& directory) {
    std::vector<ImportDicomSeries::Pointer> all;
    for (const ImportDicomPatient::Pointer& patient : directory.GetPatients())
        for (const ImportDicomStudy::Pointer& study : patient->GetStudies())
            for (const ImportDicomSeries::Pointer& series : study->GetSeries()) all.push_back(series);
    std::vector<String> keys;
    const std::size_t step = all.size() / RecentCount;
    for (std::size_t i = step - 1; i < all.size() && keys.size() < std::size_t(RecentCount); i += step)
        keys.push_back(all[i]->GetSeriesKey());
    return keys;
}

// The recent imports list lives in "Recents.xml" of the program's working
// directory, so the benchmark makes the archive's folder that directory for
// its run and puts the old one back afterwards.
class RecentList {
public:
    RecentList(const BenchArchive& archive, const std::vector<String>& keys) : saved(WorkingDirectory) {
        WorkingDirectory = String(archive.root.string());
        RecentImports::Forget();
        std::int64_t time = 1700000000;
        RecentImports::SetClock([&time] { return time; });
        for (const String& key : keys) {
            RecentImports::Add(key);
            ++time;
        }
        RecentImports::SetClock(nullptr);
    }
    ~RecentList() {
        RecentImports::Forget();
        WorkingDirectory = saved;
    }

private:
    String saved;
};

void NeedContext() {
    platform::GLWindow* window = NeedBenchWindow("Recent view", 1024, 768);
    if (!window->MakeRenderContextCurrent()) std::abort();
    NeedBenchFont("Recent view");
}

// Runs `work` on a thread of its own, as the form's detached task runs.
Timing MeasureOnTask(const std::function<void()>& work) {
    Timing timing;
    std::thread task([&] { timing = Measure(work); });
    task.join();
    return timing;
}

std::size_t RecentRows(const VisibleStudiesForm& form) {
    std::size_t rows = 0;
    for (const Control::ControlPtr& item : form.listVisibleStudies->CopyChildren())
        rows += std::dynamic_pointer_cast<StudyInfo>(item) != nullptr;
    return rows;
}

Timing TimeShowRecent(benchmark::State& state, const DicomDirectory::Pointer& tree) {
    ArchivePatientsSlot.Set(tree);
    const auto form = std::make_shared<VisibleStudiesForm>("VisibleStudiesForm", 0, 0, 768, 400);
    const Timing timing = MeasureOnTask([&form] { form->ShowRecent(); });
    RenderTaskQueue::RunAll();
    if (RecentRows(*form) != std::size_t(RecentCount)) state.SkipWithError("the recent view lists the wrong rows");
    ArchivePatientsSlot.Set(nullptr);
    return timing;
}

Timing TimeWalk(benchmark::State& state, const DicomDirectory::Pointer& tree, const std::vector<String>& keys) {
    std::size_t found = 0;
    const Timing timing = MeasureOnTask([&] {
        for (const String& key : keys) found += tree->FindSeriesByKey(key) != nullptr;
    });
    if (found != keys.size()) state.SkipWithError("a recent series was not found");
    return timing;
}

void Report(benchmark::State& state, const char* what, std::vector<Timing>& filed, std::vector<Timing>& fromFile) {
    auto median = [](const std::vector<Timing>& timings, double Timing::*part) {
        std::vector<double> values;
        for (const Timing& timing : timings) values.push_back(timing.*part);
        return Percentile(values, 50) * 1000;
    };
    const double filedWall = median(filed, &Timing::wall), fromFileWall = median(fromFile, &Timing::wall);
    const double filedCpu = median(filed, &Timing::cpu), fromFileCpu = median(fromFile, &Timing::cpu);
    state.counters["filed_ms"] = filedWall;
    state.counters["uid_from_file_ms"] = fromFileWall;
    state.counters["filed_cpu_ms"] = filedCpu;
    state.counters["uid_from_file_cpu_ms"] = fromFileCpu;
    if (filedWall > 0) state.counters["wall_ratio"] = fromFileWall / filedWall;
    if (filedCpu > 0) state.counters["cpu_ratio"] = fromFileCpu / filedCpu;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
    state.SetLabel(what);
}

template <class TimeOne>
void TakeTurns(benchmark::State& state, const char* what, TimeOne timeOne) {
    const BenchArchive* archive = Archive();
    if (!archive) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    NeedContext();
    const DicomDirectory::Pointer probe = ReadArchive(*archive);
    if (!probe) {
        state.SkipWithError("the archive could not be read");
        return;
    }
    const std::vector<String> keys = RecentKeys(*probe);
    if (keys.size() != std::size_t(RecentCount)) {
        state.SkipWithError("the archive holds too few series");
        return;
    }
    RecentList recent(*archive, keys);
    std::vector<Timing> filed, fromFile;
    for (auto _ : state) {
        const Trees trees = FreshTrees(*archive);
        if (!trees.filed || !trees.uidFromFile) {
            state.SkipWithError("the archive could not be read");
            break;
        }
        filed.push_back(timeOne(state, trees.filed, keys));
        fromFile.push_back(timeOne(state, trees.uidFromFile, keys));
        state.SetIterationTime(filed.back().wall);
    }
    Report(state, what, filed, fromFile);
}

void BM_RecentView_ShowRecent(benchmark::State& state) {
    TakeTurns(state, "ShowRecent",
              [](benchmark::State& s, const DicomDirectory::Pointer& tree, const std::vector<String>&) {
                  return TimeShowRecent(s, tree);
              });
}

void BM_RecentView_FindSeriesByKey(benchmark::State& state) {
    TakeTurns(state, "FindSeriesByKey x10",
              [](benchmark::State& s, const DicomDirectory::Pointer& tree, const std::vector<String>& keys) {
                  return TimeWalk(s, tree, keys);
              });
}

BENCHMARK(BM_RecentView_ShowRecent)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentView_FindSeriesByKey)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
