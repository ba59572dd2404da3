// ImportDicomStudy::Archive: the study's images as DICOM files below the
// archive folder and one index document naming them. The study has been
// anonymised: every text of the index is read from the anonymised images,
// so the index says what the files say and nothing of the source. The tree's
// own texts were copied from the source files and are never used here.
#include <tinyxml2.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "foundation/codec/Hash.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/TimeStamp.h"
#include "import/archive/ArchiveNames.h"
#include "import/archive/ConfidentialityProfile.h"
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

// The first image of the series that has a data set: the anonymised one.
std::shared_ptr<ImageRecord> FirstRecord(ImportDicomSeries& series) {
    for (const ImportDicomImage::Pointer& image : series.GetImages())
        if (const std::shared_ptr<ImageRecord> record = image->GetRecord())
            if (record->HasDataset()) return record;
    return nullptr;
}

std::shared_ptr<ImageRecord> FirstRecord(ImportDicomStudy& study) {
    for (const ImportDicomSeries::Pointer& series : study.GetSeries())
        if (std::shared_ptr<ImageRecord> record = FirstRecord(*series)) return record;
    return nullptr;
}

String TextOf(const std::shared_ptr<ImageRecord>& record, DicomTag tag) {
    return record ? record->GetString(tag) : String();
}

// Each attribute with the element it is read from.
void SetTexts(tinyxml2::XMLElement& element, const std::shared_ptr<ImageRecord>& record,
              std::initializer_list<std::pair<const char*, DicomTag>> texts) {
    for (const auto& [name, tag] : texts) SetText(element, name, TextOf(record, tag));
}

}  // namespace

String ImportDicomStudy::Archive(const String& folder, const String& id, const String& name) {
    const String root = folder + "\\";
    MakeDirectoryPath(root);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);

    const std::shared_ptr<ImportDicomPatient> owner = GetPatient();
    if (!owner) return {};

    // The key names the archive's folder and the index: made from the UID
    // the anonymised images carry (a new random one), or from a random UID
    // of its own when they carry none; never from a source identifier,
    // which would lead anyone holding the source study to its archive. The
    // new UID names the study folder only when it is one; any other text
    // (a path, a second value) would choose where files go.
    const std::shared_ptr<ImageRecord> studyRecord = FirstRecord(*this);
    const String newUid = TextOf(studyRecord, DicomTags::StudyInstanceUID);
    const String key = Sha1Hex(IsArchivableUid(newUid) ? newUid : String(NewRandomUid()));
    MakeDirectoryPath(root + key + "\\");

    tinyxml2::XMLElement* patientElement = document.NewElement("Patient");
    SetText(*patientElement, "PatientUID", key);
    // As the profile wrote them into the files.
    SetText(*patientElement, "PatientID", String(SingleValued(id)));
    SetText(*patientElement, "PatientName", String(SingleValued(name)));
    SetTexts(*patientElement, studyRecord, {{"PatientSex", DicomTags::PatientSex}, {"PatientAge", DicomTags::PatientAge}});
    SetText(*patientElement, "ArchiveDate", TimeStamp::Now().Format("%Y-%m-%d %H:%M:%S"));
    document.InsertEndChild(patientElement);

    const String studyFolder = key + "\\" + ArchiveStudyFolderName(newUid, key) + "\\";
    MakeDirectoryPath(root + studyFolder);
    tinyxml2::XMLElement* studyElement = document.NewElement("Study");
    SetText(*studyElement, "StudyInstanceUID", newUid.empty() ? key : newUid);
    SetTexts(*studyElement, studyRecord,
             {{"StudyDate", DicomTags::StudyDate},
              {"StudyTime", DicomTags::StudyTime},
              {"StudyDescription", DicomTags::StudyDescription},
              {"StudyID", DicomTags::StudyID},
              {"AccessionNumber", DicomTags::AccessionNumber}});
    patientElement->InsertEndChild(studyElement);

int seriesOrdinal = 0;
    for (const ImportDicomSeries::Pointer& one : GetSeries()) {
        const String seriesText(++seriesOrdinal);
        const String seriesFolder = studyFolder + seriesText + "\\";
        MakeDirectoryPath(root + seriesFolder);
        tinyxml2::XMLElement* seriesElement = document.NewElement("Series");
        SetText(*seriesElement, "SeriesInstanceUID", seriesText);
        SetTexts(*seriesElement, FirstRecord(*one),
                 {{"SeriesNumber", DicomTags::SeriesNumber},
                  {"SeriesDate", DicomTags::SeriesDate},
                  {"SeriesTime", DicomTags::SeriesTime},
                  {"Modality", DicomTags::Modality},
                  {"SeriesDescription", DicomTags::SeriesDescription},
                  {"PatientPosition", DicomTags::PatientPosition}});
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
