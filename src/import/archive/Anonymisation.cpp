// What archiving does to the identity of a study's images: the Basic
// Application Level Confidentiality Profile (ConfidentialityProfile.h), with
// one UID replacement for the whole study, so that its series, its images
// and the references between them (a structure set's to its images) stay
// linked under their new UIDs.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "import/archive/ConfidentialityProfile.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/ImportDicomImage.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"

void ImportDicomImage::Anonymise(const String& id, const String& name) {
    UidReplacement uids;
    Anonymise(id, name, uids);
}

void ImportDicomImage::Anonymise(const String& id, const String& name, UidReplacement& uids) {
    const std::shared_ptr<ImageRecord> record = GetRecord();
    if (!record) return;
    // One hold of the record's lock: a preview never sees half an identity.
    record->Use([&](DcmDataset* dataset) {
        if (dataset) ApplyConfidentialityProfile(*dataset, id, name, uids);
    });
}

void ImportDicomSeries::Anonymise(const String& id, const String& name) {
    UidReplacement uids;
    Anonymise(id, name, uids);
}

void ImportDicomSeries::Anonymise(const String& id, const String& name, UidReplacement& uids) {
    for (const ImportDicomImage::Pointer& image : GetImages()) image->Anonymise(id, name, uids);
}

void ImportDicomStudy::Anonymise(const String& id, const String& name) {
    UidReplacement uids;
    for (const ImportDicomSeries::Pointer& one : GetSeries()) one->Anonymise(id, name, uids);
}
