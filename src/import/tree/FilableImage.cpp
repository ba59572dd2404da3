/*
 * Turns a parsed data set into the texts and the image that filing needs, without touching a tree.
 */
#include "import/tree/FilableImage.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "import/dicom/DicomText.h"

FilableImage PrepareFiling(const std::shared_ptr<DcmDataset>& dataset, const String& path) {
    FilableImage filable;
    filable.dataset = dataset;
    filable.patientId = DicomTagString(*dataset, DicomTags::PatientID);
    filable.patientName = DicomTagString(*dataset, DicomTags::PatientName);
    filable.studyUid = DicomTagString(*dataset, DicomTags::StudyInstanceUID);
    filable.seriesUid = DicomTagString(*dataset, DicomTags::SeriesInstanceUID);
    filable.image = std::make_shared<ImportDicomImage>();
    // No series yet: the parent stays empty until SetSeries is called. The data set is shared, not
    // copied.
    filable.image->SetDataset(nullptr, dataset, path);
    return filable;
}
