/*
 * Finds or makes the patient a file belongs to, passes the file down to it, and answers series
 * searches by asking the patients in list order. Parsed files come in through AddFile and archive
 * studies through AddArchivePatient; both rely on the child list's find-or-create to keep one
 * patient per identity. NewPatient is emitted with the list lock released.
 */
#include "import/tree/DicomDirectory.h"

#include <new>

#include "foundation/logging/Log.h"
#include "import/dicom/DicomToolkit.h"

namespace {

// Both texts must match exactly: ID "42" with name "DOE^J" and ID "42" with "DOE^JANE" are two
// patients, while files lacking both values share one.
bool IsPatient(const ImportDicomPatient& patient, const String& id, const String& name) {
    return patient.GetTag(DicomTags::PatientID) == id && patient.GetTag(DicomTags::PatientName) == name;
}

void LogSkippedFile(const String& path) { Log("Skipping " + path + " (out of memory)", true); }

}  // namespace

DicomRecordCounts GetDicomRecordCounts() {
    // Patients and images are counted as live objects, studies and series as distinct registered
    // UIDs, so a study filed into two trees counts once. The four reads are not one snapshot.
    return {ImportDicomPatient::GetLiveCount(), std::int64_t(ImportDicomStudy::Registry().Size()),
            std::int64_t(ImportDicomSeries::Registry().Size()), ImportDicomImage::GetLiveCount()};
}

DicomDirectory::DicomDirectory() { AddPrivateDictionaryEntries(); }

void DicomDirectory::AddFile(const std::shared_ptr<DcmDataset>& dataset, const String& path) {
    try {
        // Preparing allocates too, so it sits inside this try; the overload called here catches
        // its own shortage, so a skipped file is logged once.
        AddFile(PrepareFiling(dataset, path));
    } catch (const std::bad_alloc&) {
        LogSkippedFile(path);
    }
}

void DicomDirectory::AddFile(const FilableImage& filable) {
    // A picture's decode catches its own shortage; this catches the rest, so
    // a file the memory cannot take is skipped, never the filing thread.
    try {
        FileInPatient(filable);
    } catch (const std::bad_alloc&) {
        LogSkippedFile(filable.image ? filable.image->GetPath() : String());
    }
}

void DicomDirectory::FileInPatient(const FilableImage& filable) {
    patients.AddToChild(
        [&](const ImportDicomPatient& candidate) {
            return IsPatient(candidate, filable.patientId, filable.patientName);
        },
        [&] {
            auto made = std::make_shared<ImportDicomPatient>();
            // The first file is filed here, so AddToChild calls the last lambda only for a patient
            // that was already listed or won the race.
            made->Initialise(weak_from_this().lock(), filable);
            return made;
        },
        NewPatient, [&](ImportDicomPatient& patient) { patient.AddFile(filable); });
}

void DicomDirectory::AddPatient(const ImportDicomPatient::Pointer& patient) {
    patients.Append(patient);
    NewPatient(patient);
}

std::vector<ImportDicomPatient::Pointer> DicomDirectory::GetPatients() const { return patients.Copy(); }

std::size_t DicomDirectory::GetPatientCount() const { return patients.Count(); }

ImportDicomPatient::Pointer DicomDirectory::FindPatient(const String& id, const String& name) const {
    return patients.Find([&](const ImportDicomPatient& candidate) { return IsPatient(candidate, id, name); });
}

ImportDicomSeries::Pointer DicomDirectory::FindSeries(const String& uid) const {
    return patients.FirstAnswer([&uid](ImportDicomPatient& patient) { return patient.FindSeries(uid); });
}

ImportDicomSeries::Pointer DicomDirectory::FindSeriesByKey(const String& key) const {
    return patients.FirstAnswer([&key](ImportDicomPatient& patient) { return patient.FindSeriesByKey(key); });
}

void DicomDirectory::Clear() { patients.Clear(); }

void DicomDirectory::AddArchivePatient(const ImportDicomPatient::Pointer& made, const ImportDicomStudy::Pointer& study) {
    const String id = made->GetTag(DicomTags::PatientID);
    const String name = made->GetTag(DicomTags::PatientName);
    bool created = false;
    const ImportDicomPatient::Pointer patient = patients.FindOrCreate(
        [&](const ImportDicomPatient& candidate) { return IsPatient(candidate, id, name); }, [&made] { return made; },
        created);
    if (created) {
        NewPatient(patient);
        return;
    }
    // The study is pointed at the listed patient before it is added there; `made` does not join
    // the list.
    study->SetPatient(patient);
    patient->AddStudy(study);
}
