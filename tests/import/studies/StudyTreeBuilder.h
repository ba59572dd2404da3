#pragma once
// Patients, studies and series made in memory, as the archive reader makes
// them: every tag of the series key set, so nothing is read from a file,
// and each node announced through its parent's signal as it is added.
#include <memory>
#include <string>

#include "import/dicom/DicomTag.h"
#include "import/tree/DicomDirectory.h"

namespace studiestest {

inline ImportDicomPatient::Pointer MakePatient(const std::string& id, const std::string& name,
                                               const std::string& sex = "", const std::string& age = "",
                                               const std::string& archiveDate = "") {
    auto patient = std::make_shared<ImportDicomPatient>();
    patient->SetTag(DicomTags::PatientID, id);
    patient->SetTag(DicomTags::PatientName, name);
    patient->SetTag(DicomTags::PatientSex, sex);
    patient->SetTag(DicomTags::PatientAge, age);
    patient->SetArchiveDate(archiveDate);
    return patient;
}

inline ImportDicomStudy::Pointer AddStudyTo(const ImportDicomPatient::Pointer& patient, const std::string& uid) {
    auto study = std::make_shared<ImportDicomStudy>();
    study->SetPatient(patient);
    study->SetTag(DicomTags::StudyInstanceUID, uid);
    study->SetTag(DicomTags::StudyDescription, "Study " + uid);
    patient->AddStudy(study);
    return study;
}

// A series without images whose key is "<study uid>_<number>_20240101_120000_<modality>".
inline ImportDicomSeries::Pointer AddSeriesTo(const ImportDicomStudy::Pointer& study, const std::string& modality,
                                              int number) {
    auto series = std::make_shared<ImportDicomSeries>();
    series->SetStudy(study);
    const String uid = study->GetTag(DicomTags::StudyInstanceUID);
    series->SetTag(DicomTags::StudyInstanceUID, uid);
    series->SetTag(DicomTags::SeriesInstanceUID, uid + "." + std::to_string(number));
    series->SetTag(DicomTags::SeriesNumber, std::to_string(number));
    series->SetTag(DicomTags::SeriesDate, "20240101");
    series->SetTag(DicomTags::SeriesTime, "120000");
    series->SetTag(DicomTags::Modality, modality);
    series->SetTag(DicomTags::SeriesDescription, "Series " + std::to_string(number));
    study->AddSeries(series);
    return series;
}

}  // namespace studiestest
