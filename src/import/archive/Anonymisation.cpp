// What archiving does to the identity of a study's images: the patient ID
// and name replaced, identifying elements deleted. The patient's own
// elements (group 0010) also go inside sequences at every depth, where
// Referenced Patient and Original Attributes Sequences repeat name and ID;
// the other elements go at the top level only, since a referenced SOP
// Instance UID inside a sequence is what ties a structure set to its images.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <vector>

#include "import/dicom/DicomTag.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/ImportDicomImage.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"

namespace {

// Deleted wherever they are found.
constexpr DicomTag PatientDeletions[] = {
    {0x0010, 0x1005},  // Patient's Birth Name
    {0x0010, 0x0030},  // Patient's Birth Date
    {0x0010, 0x0032},  // Patient's Birth Time
    {0x0010, 0x1020},  // Patient's Size
    {0x0010, 0x1030},  // Patient's Weight
    {0x0010, 0x2180},  // Occupation
    {0x0010, 0x1001},  // Other Patient Names
    {0x0010, 0x21B0},  // Additional Patient History
    {0x0010, 0x4000},  // Patient Comments
    {0x0010, 0x1000},  // Other Patient IDs
    {0x0010, 0x1002},  // Other Patient IDs Sequence
    {0x0010, 0x1040},  // Patient's Address
    {0x0010, 0x2154},  // Patient's Telephone Numbers
    {0x0010, 0x1060},  // Patient's Mother's Birth Name
    {0x0010, 0x1090},  // Medical Record Locator
};

// Deleted at the top level only.
constexpr DicomTag TopLevelDeletions[] = {
    {0x0008, 0x1080},  // Admitting Diagnoses Description
    {0x0038, 0x0020},  // Admitting Date
    {0x0038, 0x0021},  // Admitting Time
    {0x0008, 0x0081},  // Institution Address
    {0x0008, 0x1040},  // Institutional Department Name
    {0x0008, 0x0090},  // Referring Physician's Name
    {0x0008, 0x0092},  // Referring Physician's Address
    {0x0008, 0x0094},  // Referring Physician's Telephone Numbers
    {0x0008, 0x1050},  // Performing Physician's Name
    {0x0008, 0x1060},  // Name of Physician(s) Reading Study
    {0x0008, 0x1048},  // Physician(s) of Record
    {0x0008, 0x0014},  // Instance Creator UID
    {0x0008, 0x1010},  // Station Name
    {0x0008, 0x1070},  // Operators' Name
    {0x0008, 0x1155},  // Referenced SOP Instance UID
    {0x0008, 0x2111},  // Derivation Description
    {0x0018, 0x1000},  // Device Serial Number
};

DcmTagKey Key(DicomTag tag) { return DcmTagKey(tag.group, tag.element); }

void SetIfPresent(DcmItem& item, DicomTag tag, const String& text) {
    DcmElement* element = nullptr;
    if (item.findAndGetElement(Key(tag), element, OFFalse).good() && element) element->putString(text.c_str());
}

// The items of the sequences directly in `item`.
void CollectNestedItems(DcmItem& item, std::vector<DcmItem*>& pending) {
    for (unsigned long index = 0; index < item.card(); ++index) {
        DcmElement* element = item.getElement(index);
        if (!element || element->ident() != EVR_SQ) continue;
        auto* sequence = static_cast<DcmSequenceOfItems*>(element);
        for (unsigned long entry = 0; entry < sequence->card(); ++entry)
            if (DcmItem* nested = sequence->getItem(entry)) pending.push_back(nested);
    }
}

// The patient rules in every item of every sequence below the top level,
// walked with a list of pending items rather than recursion, so that the
// depth of a file's nesting never costs stack.
void AnonymiseSequences(DcmDataset& dataset, const String& id, const String& name) {
    std::vector<DcmItem*> pending;
    CollectNestedItems(dataset, pending);
    while (!pending.empty()) {
        DcmItem* item = pending.back();
        pending.pop_back();
        SetIfPresent(*item, DicomTags::PatientName, name);
        SetIfPresent(*item, DicomTags::PatientID, id);
        for (const DicomTag tag : PatientDeletions) item->findAndDeleteElement(Key(tag), OFFalse, OFFalse);
        CollectNestedItems(*item, pending);
    }
}

}  // namespace

void ImportDicomImage::Anonymise(const String& id, const String& name) {
    const std::shared_ptr<ImageRecord> record = GetRecord();
    if (!record) return;
    // One hold of the record's lock: a preview never sees half an identity.
    record->Use([&](DcmDataset* dataset) {
        if (!dataset) return;
        record->SetString(DicomTags::PatientName, name);
        record->SetString(DicomTags::PatientID, id);
        for (const DicomTag tag : PatientDeletions) record->Remove(tag);
        for (const DicomTag tag : TopLevelDeletions) record->Remove(tag);
        AnonymiseSequences(*dataset, id, name);
    });
}

void ImportDicomSeries::Anonymise(const String& id, const String& name) {
    for (const ImportDicomImage::Pointer& image : GetImages()) image->Anonymise(id, name);
}

void ImportDicomStudy::Anonymise(const String& id, const String& name) {
    for (const ImportDicomSeries::Pointer& one : GetSeries()) one->Anonymise(id, name);
}
