// ImportDicomStudy::Archive: the study's images as DICOM files below the
// archive folder and one index document naming them. The study has been
// anonymised: the index carries the given ID and description, the study's
// new UID and the few series texts that identify nobody (number, modality,
// patient position); the rest of its texts stay empty, as the files' do.
#include <tinyxml2.h>

#include <cstdio>
#include <initializer_list>

#include "foundation/codec/Hash.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/TimeStamp.h"
#include "import/archive/ArchiveNames.h"
#include "import/dicom/DicomTag.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "foundation/files/FileReplacement.h"
#include "volume/data/XmlFileReplacement.h"

namespace {

void SetText(tinyxml2::XMLElement& element, const char* name, const String& text) {
    element.SetAttribute(name, text.c_str());
}

// The Study Instance UID the anonymised images now carry; empty when no
// image has one.
String AnonymousStudyUid(ImportDicomStudy& study) {
    for (const ImportDicomSeries::Pointer& series : study.GetSeries())
        for (const ImportDicomImage::Pointer& image : series->GetImages())
            if (const std::shared_ptr<ImageRecord> record = image->GetRecord()) {
                const String uid = record->GetString(DicomTags::StudyInstanceUID);
                if (!uid.empty()) return uid;
            }
    return {};
}

}  // namespace

String ImportDicomStudy::Archive(const String& folder, const String& id, const String& name) {
    const String root = folder + "\\";
    MakeDirectoryPath(root);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);

    const std::shared_ptr<ImportDicomPatient> owner = GetPatient();
    if (!owner) return {};

    const String uid = GetTag(DicomTags::StudyInstanceUID);
    const String key = Sha1Hex(uid);
    MakeDirectoryPath(root + key + "\\");

    tinyxml2::XMLElement* patientElement = document.NewElement("Patient");
    SetText(*patientElement, "PatientUID", key);
    SetText(*patientElement, "PatientID", id);
    SetText(*patientElement, "PatientName", name);
    SetText(*patientElement, "PatientSex", "");
    SetText(*patientElement, "PatientAge", "");
    SetText(*patientElement, "ArchiveDate", TimeStamp::Now().Format("%Y-%m-%d %H:%M:%S"));
    document.InsertEndChild(patientElement);

    // The new UID names the folder only when it is one; any other text (a
    // path, a second value, nothing) would choose where files go. The
    // original UID appears nowhere in the archive.
    const String newUid = AnonymousStudyUid(*this);
    const String studyFolder = key + "\\" + ArchiveStudyFolderName(newUid, key) + "\\";
    MakeDirectoryPath(root + studyFolder);
    tinyxml2::XMLElement* studyElement = document.NewElement("Study");
    SetText(*studyElement, "StudyInstanceUID", newUid.empty() ? key : newUid);
    for (const char* emptied : {"StudyDate", "StudyTime", "StudyDescription", "StudyID", "AccessionNumber"})
        SetText(*studyElement, emptied, "");
    patientElement->InsertEndChild(studyElement);

    int seriesOrdinal = 0;
    for (const ImportDicomSeries::Pointer& one : GetSeries()) {
        const String seriesText(++seriesOrdinal);
        const String seriesFolder = studyFolder + seriesText + "\\";
        MakeDirectoryPath(root + seriesFolder);
        tinyxml2::XMLElement* seriesElement = document.NewElement("Series");
        SetText(*seriesElement, "SeriesInstanceUID", seriesText);
        SetText(*seriesElement, "SeriesNumber", one->GetTag(DicomTags::SeriesNumber));
        SetText(*seriesElement, "SeriesDate", "");
        SetText(*seriesElement, "SeriesTime", "");
        SetText(*seriesElement, "Modality", one->GetTag(DicomTags::Modality));
        SetText(*seriesElement, "SeriesDescription", "");
        SetText(*seriesElement, "PatientPosition", one->GetTag(DicomTags::PatientPosition));
        studyElement->InsertEndChild(seriesElement);

        int imageOrdinal = 0;
        for (const ImportDicomImage::Pointer& image : one->GetImages()) {
            const String imageText(++imageOrdinal);
            const String relative = seriesFolder + imageText + ".dcm";
            if (!image->SaveAs(root + relative)) return {};
            tinyxml2::XMLElement* imageElement = document.NewElement("Image");
            SetText(*imageElement, "SOPInstanceUID", imageText);
            SetText(*imageElement, "Filename", relative);
            seriesElement->InsertEndChild(imageElement);
        }
    }

    // A save that fails midway must not cost the index of an earlier run.
    const String indexName = key + ".xml";
    const bool saved = ReplaceFile(root + indexName, [&document](const String& temporary) {
        return WriteXmlDocument(document, temporary);
    });
    return saved ? indexName : String();
}
