// DicomDirectory::LoadArchiveIndex: one index document of the local archive
// into the tree. The document is outside input: it may name any path, so an
// image is filed only when its path stays inside the archive folder.
#include <tinyxml2.h>

#include <initializer_list>
#include <utility>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "import/archive/ArchiveNames.h"
#include "import/dicom/DicomTag.h"
#include "import/tree/DicomDirectory.h"

namespace {

constexpr const char* DefaultArchiveDate = "2015-01-01 00:00:00";

// A missing attribute and an empty one both come back as empty text, which is what the fallbacks
// for ArchiveDate and Filename test for.
String Attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? String(value) : String();
}

// Sets every listed tag, so an attribute the element lacks leaves an empty tag rather than none.
void ReadTags(const tinyxml2::XMLElement& element, auto& node,
              std::initializer_list<std::pair<const char*, DicomTag>> names) {
    for (const auto& [name, tag] : names) node.SetTag(tag, Attribute(element, name));
}

// Every child node from the first child on must be an element, and `visit`
// must answer true for it; what was visited before a failure stays filed.
template <class Visit>
bool ForEachChildElement(const tinyxml2::XMLElement& parent, Visit&& visit) {
    for (const tinyxml2::XMLNode* node = parent.FirstChild(); node; node = node->NextSibling()) {
        const tinyxml2::XMLElement* element = node->ToElement();
        // Element names are not checked: any element under a study is read as a series, and any
        // under a series as an image. A comment or text node between them ends the walk with
        // false, while a parent without children gives true.
        if (!element || !visit(*element)) return false;
    }
    return true;
}

}  // namespace

// Answers false when the document does not load, has no Patient or Study element, or holds
// something other than elements among its series or images. Needs the directory to be owned by a
// shared pointer already, as shared_from_this is called for a new patient.
bool DicomDirectory::LoadArchiveIndex(const String& folder, const String& indexPath) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(ToNativePath(indexPath).c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* patientElement = document.FirstChildElement("Patient");
    if (!patientElement) return false;

    const String patientUid = Attribute(*patientElement, "PatientUID");
    const String patientId = Attribute(*patientElement, "PatientID");
    const String patientName = Attribute(*patientElement, "PatientName");

    // A patient already in the tree keeps its sex, age and archive date; the document's values are
    // read only for a new one.
    ImportDicomPatient::Pointer patient = FindPatient(patientId, patientName);
    const bool isNew = !patient;
    if (isNew) {
        patient = std::make_shared<ImportDicomPatient>();
        patient->SetDirectory(shared_from_this());
        patient->SetTag(DicomTags::PatientID, patientId);
        patient->SetTag(DicomTags::PatientName, patientName);
        patient->SetTag(DicomTags::PatientSex, Attribute(*patientElement, "PatientSex"));
        patient->SetTag(DicomTags::PatientAge, Attribute(*patientElement, "PatientAge"));
        const String date = Attribute(*patientElement, "ArchiveDate");
        patient->SetArchiveDate(date.empty() ? String(DefaultArchiveDate) : date);
    }

    // Only the first Study element is read, so one document stands for one study.
    const tinyxml2::XMLElement* studyElement = patientElement->FirstChildElement("Study");
    if (!studyElement) return false;
    auto study = std::make_shared<ImportDicomStudy>();
    study->SetPatient(patient);
    ReadTags(*studyElement, *study,
             {{"StudyInstanceUID", DicomTags::StudyInstanceUID},
              {"StudyDate", DicomTags::StudyDate},
              {"StudyTime", DicomTags::StudyTime},
              {"StudyDescription", DicomTags::StudyDescription},
              {"StudyID", DicomTags::StudyID},
              {"AccessionNumber", DicomTags::AccessionNumber}});
    patient->AddStudy(study);

    const String studyUid = study->GetTag(DicomTags::StudyInstanceUID);
    const String byOrdinals = patientUid + "\\" + ArchiveStudyFolderName(studyUid, patientUid) + "\\";
    const bool whole = ForEachChildElement(*studyElement, [&](const tinyxml2::XMLElement& seriesElement) {
        auto series = std::make_shared<ImportDicomSeries>();
        series->SetStudy(study);
        // The study's UID completes the series key from the index alone:
        // without it, finding a series by key would read its first file.
        series->SetTag(DicomTags::StudyInstanceUID, studyUid);
        ReadTags(seriesElement, *series,
                 {{"SeriesInstanceUID", DicomTags::SeriesInstanceUID},
                  {"SeriesNumber", DicomTags::SeriesNumber},
                  {"SeriesDate", DicomTags::SeriesDate},
                  {"SeriesTime", DicomTags::SeriesTime},
                  {"Modality", DicomTags::Modality},
                  {"SeriesDescription", DicomTags::SeriesDescription},
                  {"PatientPosition", DicomTags::PatientPosition}});
        study->AddSeries(series);
        const String seriesUid = Attribute(seriesElement, "SeriesInstanceUID");
        return ForEachChildElement(seriesElement, [&](const tinyxml2::XMLElement& imageElement) {
            String relative = Attribute(imageElement, "Filename");
            if (relative.empty())
                relative = byOrdinals + seriesUid + "\\" + Attribute(imageElement, "SOPInstanceUID") + ".dcm";
            const String path = folder + "\\" + relative;
            // Tests the relative part, not the joined path, and does so for built paths too, since
            // their series and image UIDs also come from the document.
            if (!StaysInsideArchive(relative)) {
                Log("Archive image outside the archive: " + path);
                // True skips this one image and goes on; false would end the walk and fail the
                // whole document.
                return true;
            }
            auto image = std::make_shared<ImportDicomImage>();
            image->SetFile(series, path);
            series->AddImage(image);
            return true;
        });
    });
    if (!whole) return false;

    study->Classify();
    // A new patient joins the directory only after the whole document has been read and its study
    // classified. A known patient is there already and received the study through AddStudy.
    if (isNew) AddArchivePatient(patient, study);
    return true;
}
