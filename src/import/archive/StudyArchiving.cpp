// ImportDicomStudy::Archive: the study's images as DICOM files below the
// archive folder and one index document naming them.
#include <tinyxml2.h>

#include <cstdio>

#include "foundation/codec/Hash.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/TimeStamp.h"
#include "import/archive/ArchiveNames.h"
#include "import/dicom/DicomTag.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "foundation/files/FileReplacement.h"
#include "volume/data/XmlFileReplacement.h"

namespace {

void SetText(tinyxml2::XMLElement& element, const char* name, const String& text) {
    element.SetAttribute(name, text.c_str());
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
    SetText(*patientElement, "PatientSex", owner->GetTag(DicomTags::PatientSex));
    SetText(*patientElement, "PatientAge", owner->GetTag(DicomTags::PatientAge));
    SetText(*patientElement, "ArchiveDate", TimeStamp::Now().Format("%Y-%m-%d %H:%M:%S"));
    document.InsertEndChild(patientElement);

    // The UID names the folder only when it is one; any other text (a path,
    // a second value, nothing) would choose where files go.
    const String studyFolder = key + "\\" + ArchiveStudyFolderName(uid, key) + "\\";
    MakeDirectoryPath(root + studyFolder);
    tinyxml2::XMLElement* studyElement = document.NewElement("Study");
    SetText(*studyElement, "StudyInstanceUID", uid);
    SetText(*studyElement, "StudyDate", GetTag(DicomTags::StudyDate));
    SetText(*studyElement, "StudyTime", GetTag(DicomTags::StudyTime));
    SetText(*studyElement, "StudyDescription", GetTag(DicomTags::StudyDescription));
    SetText(*studyElement, "StudyID", GetTag(DicomTags::StudyID));
    SetText(*studyElement, "AccessionNumber", GetTag(DicomTags::AccessionNumber));
    patientElement->InsertEndChild(studyElement);

    int seriesOrdinal = 0;
    for (const ImportDicomSeries::Pointer& one : GetSeries()) {
        const String seriesText(++seriesOrdinal);
        const String seriesFolder = studyFolder + seriesText + "\\";
        MakeDirectoryPath(root + seriesFolder);
        tinyxml2::XMLElement* seriesElement = document.NewElement("Series");
        SetText(*seriesElement, "SeriesInstanceUID", seriesText);
        SetText(*seriesElement, "SeriesNumber", one->GetTag(DicomTags::SeriesNumber));
        SetText(*seriesElement, "SeriesDate", one->GetTag(DicomTags::SeriesDate));
        SetText(*seriesElement, "SeriesTime", one->GetTag(DicomTags::SeriesTime));
        SetText(*seriesElement, "Modality", one->GetTag(DicomTags::Modality));
        SetText(*seriesElement, "SeriesDescription", one->GetTag(DicomTags::SeriesDescription));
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
