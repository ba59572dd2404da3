#include "import/tree/DicomDirectory.h"

#include "import/dicom/DicomToolkit.h"

namespace {

bool IsPatient(const ImportDicomPatient& patient, const String& id, const String& name) {
    return patient.GetTag(DicomTags::PatientID) == id && patient.GetTag(DicomTags::PatientName) == name;
}

}  // namespace

DicomRecordCounts GetDicomRecordCounts() {
    return {ImportDicomPatient::GetLiveCount(), std::int64_t(ImportDicomStudy::Registry().Size()),
            std::int64_t(ImportDicomSeries::Registry().Size()), ImportDicomImage::GetLiveCount()};
}

DicomDirectory::DicomDirectory() { AddPrivateDictionaryEntries(); }

void DicomDirectory::AddFile(const std::shared_ptr<DcmDataset>& dataset, const String& path) {
    AddFile(PrepareFiling(dataset, path));
}

void DicomDirectory::AddFile(const FilableImage& filable) {
    patients.AddToChild(
        [&](const ImportDicomPatient& candidate) {
            return IsPatient(candidate, filable.patientId, filable.patientName);
        },
        [&] {
            auto made = std::make_shared<ImportDicomPatient>();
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
