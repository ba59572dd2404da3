/*
 * Keeps the studies of one patient and sorts incoming files among them by Study Instance UID.
 * Initialise links the patient to its directory, copies the patient tags from the first dataset
 * and hands that file to AddFile, from where it goes down through study and series until its image
 * is appended. Series lookups take the same way down, as no index of series is held here. The link
 * to the directory is weak and shares parentLock with the archive date.
 */
#include "import/tree/ImportDicomPatient.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "import/tree/DicomDirectory.h"
#include "import/tree/FilableImage.h"

namespace {

constexpr DicomTag PatientTags[] = {DicomTags::PatientID, DicomTags::PatientName, DicomTags::PatientSex,
                                    DicomTags::PatientAge};

bool HasStudyUid(ImportDicomStudy& study, const String& uid) {
    return study.GetTag(DicomTags::StudyInstanceUID) == uid;
}

}  // namespace

std::atomic<std::int64_t> ImportDicomPatient::liveCount{0};

ImportDicomPatient::ImportDicomPatient() { ++liveCount; }

ImportDicomPatient::~ImportDicomPatient() { --liveCount; }

std::int64_t ImportDicomPatient::GetLiveCount() { return liveCount.load(); }

// The patient must already be owned by a shared_ptr: filing the first file makes a study, and
// shared_from_this() throws without an owner. The parent is set first so that listeners called
// during the filing can reach the directory.
void ImportDicomPatient::Initialise(const std::shared_ptr<DicomDirectory>& parent, const FilableImage& filable) {
    {
        std::lock_guard guard(parentLock);
        directory = parent;
    }
    tags.CopyFrom(*filable.dataset, PatientTags);
    AddFile(filable);
}

void ImportDicomPatient::AddFile(const FilableImage& filable) {
    // A new study takes its UID from the dataset, so this text must equal the one stored there;
    // otherwise the next file of the same study would find no match and make another.
    const String& uid = filable.studyUid;
    studies.AddToChild(
        [&uid](ImportDicomStudy& candidate) { return HasStudyUid(candidate, uid); },
        [&] {
            auto made = std::make_shared<ImportDicomStudy>();
            made->Initialise(shared_from_this(), filable);
            return made;
        },
        NewStudy, [&](ImportDicomStudy& study) { study.AddFile(filable); });
}

// The parent link of the study is left as it is, so the caller sets it with SetPatient.
void ImportDicomPatient::AddStudy(const ImportDicomStudy::Pointer& added) {
    const String uid = added->GetTag(DicomTags::StudyInstanceUID);
    studies.AddToChild([&uid](ImportDicomStudy& candidate) { return HasStudyUid(candidate, uid); },
                       [&added] { return added; }, NewStudy, [](ImportDicomStudy&) {});
}

ImportDicomStudy::Pointer ImportDicomPatient::FindStudy(const String& uid) const {
    return studies.Find([&uid](ImportDicomStudy& candidate) { return HasStudyUid(candidate, uid); });
}

ImportDicomSeries::Pointer ImportDicomPatient::FindSeries(const String& uid) const {
    return studies.FirstAnswer([&uid](ImportDicomStudy& study) { return study.FindSeries(uid); });
}

ImportDicomSeries::Pointer ImportDicomPatient::FindSeriesByKey(const String& key) const {
    return studies.FirstAnswer([&key](ImportDicomStudy& study) { return study.FindSeriesByKey(key); });
}

String ImportDicomPatient::GetTag(DicomTag tag) const { return tags.Get(tag); }

void ImportDicomPatient::SetTag(DicomTag tag, const String& text) { tags.Set(tag, text); }

std::size_t ImportDicomPatient::GetStudyCount() const { return studies.Count(); }

std::vector<ImportDicomStudy::Pointer> ImportDicomPatient::GetStudies() const { return studies.Copy(); }

String ImportDicomPatient::GetArchiveDate() const {
    std::lock_guard guard(parentLock);
    return archiveDate;
}

void ImportDicomPatient::SetArchiveDate(const String& date) {
    std::lock_guard guard(parentLock);
    archiveDate = date;
}

std::shared_ptr<DicomDirectory> ImportDicomPatient::GetDirectory() const {
    std::lock_guard guard(parentLock);
    // Null once the directory is gone, or when none was set.
    return directory.lock();
}

void ImportDicomPatient::SetDirectory(const std::shared_ptr<DicomDirectory>& parent) {
    std::lock_guard guard(parentLock);
    directory = parent;
}
