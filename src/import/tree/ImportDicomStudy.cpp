/*
 * Groups the series of one study and files each incoming image into the series with its Series
 * Instance UID. Initialise stores the parent and the study tags, registers the study by UID and
 * files the first image through AddFile. When a file opens a new series, the whole study is
 * classified again. The patient link is weak and has its own lock, apart from the mutex of the
 * series list.
 */
#include "import/tree/ImportDicomStudy.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "import/tree/FilableImage.h"
#include "import/tree/ImportDicomPatient.h"

namespace {

constexpr DicomTag StudyTags[] = {
    DicomTags::StudyInstanceUID, DicomTags::StudyDate, DicomTags::StudyTime,  DicomTags::StudyDescription,
    DicomTags::StudyID,          DicomTags::AccessionNumber, DicomTags::PatientID, DicomTags::PatientName,
    DicomTags::PatientSex,       DicomTags::PatientAge,
};

bool HasSeriesUid(ImportDicomSeries& series, const String& uid) {
    return series.GetTag(DicomTags::SeriesInstanceUID) == uid;
}

}  // namespace

ImportDicomStudy::~ImportDicomStudy() { Registry().Erase(tags.Get(DicomTags::StudyInstanceUID), weak_from_this()); }

DicomNodeRegistry<ImportDicomStudy>& ImportDicomStudy::Registry() {
    // Never destroyed: a tree held by a static pointer may be released after
    // this function's statics are gone, and its nodes still erase themselves.
    static auto* registry = new DicomNodeRegistry<ImportDicomStudy>;
    return *registry;
}

// The tags come before Register, which needs the UID, and the parent comes before AddFile, whose
// NewSeries listeners may ask for the patient. The study must be owned by a shared_ptr, or
// shared_from_this() throws when the first series is made.
void ImportDicomStudy::Initialise(const std::shared_ptr<ImportDicomPatient>& parent, const FilableImage& filable) {
    {
        std::lock_guard guard(parentLock);
        patient = parent;
    }
    tags.CopyFrom(*filable.dataset, StudyTags);
    Registry().Register(tags.Get(DicomTags::StudyInstanceUID), weak_from_this());
    AddFile(filable);
}

void ImportDicomStudy::AddFile(const FilableImage& filable) {
    // Compared with the UID the series took from its dataset, so both must be the same text, or
    // later files would each open another series.
    const String& uid = filable.seriesUid;
    const bool created = series.AddToChild(
        [&uid](ImportDicomSeries& candidate) { return HasSeriesUid(candidate, uid); },
        [&] {
            auto made = std::make_shared<ImportDicomSeries>();
            made->Initialise(shared_from_this(), filable);
            return made;
        },
        NewSeries, [&](ImportDicomSeries& found) { found.AddFile(filable); });
    // A new series decodes its middle image; the others keep their pictures.
    if (created) Classify();
}

// Unlike AddFile, this neither classifies nor sets the parent: the series keeps its present
// monochrome flag, and the caller links it with SetStudy.
void ImportDicomStudy::AddSeries(const ImportDicomSeries::Pointer& added) {
    const String uid = added->GetTag(DicomTags::SeriesInstanceUID);
    series.AddToChild([&uid](ImportDicomSeries& candidate) { return HasSeriesUid(candidate, uid); },
                      [&added] { return added; }, NewSeries, [](ImportDicomSeries&) {});
}

ImportDicomSeries::Pointer ImportDicomStudy::FindSeries(const String& uid) const {
    return series.Find([&uid](ImportDicomSeries& candidate) { return HasSeriesUid(candidate, uid); });
}

// The key leaves out the Series Instance UID, so two series of the study can share one. Building
// it may read tags from a series' first image.
ImportDicomSeries::Pointer ImportDicomStudy::FindSeriesByKey(const String& key) const {
    return series.Find([&key](ImportDicomSeries& candidate) { return candidate.GetSeriesKey() == key; });
}

// The series list stays locked while each series locks its image list. Code that holds an image
// list lock must therefore not ask for this one, or two threads could block each other.
void ImportDicomStudy::Classify() {
    std::lock_guard guard(series.Mutex());
    for (const ImportDicomSeries::Pointer& each : series.ItemsLocked()) each->Classify();
}

// Reads the stored texts only, with no fallback to an image as in the series: a tag outside
// StudyTags is there only after SetTag.
String ImportDicomStudy::GetTag(DicomTag tag) const { return tags.Get(tag); }

void ImportDicomStudy::SetTag(DicomTag tag, const String& text) { tags.Set(tag, text); }

std::size_t ImportDicomStudy::GetSeriesCount() const { return series.Count(); }

std::vector<ImportDicomSeries::Pointer> ImportDicomStudy::GetSeries() const { return series.Copy(); }

std::shared_ptr<ImportDicomPatient> ImportDicomStudy::GetPatient() const {
    std::lock_guard guard(parentLock);
    // Null when the patient is gone or was not set.
    return patient.lock();
}

void ImportDicomStudy::SetPatient(const std::shared_ptr<ImportDicomPatient>& parent) {
    std::lock_guard guard(parentLock);
    patient = parent;
}
