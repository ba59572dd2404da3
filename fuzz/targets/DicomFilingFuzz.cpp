// A file found in a scanned folder or received from a peer, filed into a
// fresh tree as the disc tab and the storage server file it, then asked what
// the browser's rows and the loaders ask of a filed series: every attribute
// the tree names, each image's geometry, the slice order, the colour class,
// the series key, a copy saved to scratch, and the anonymisation with the
// anonymised copy saved again. The replay
// program, built with ITK, also loads each series as a volume.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdint>
#include <memory>
#include <string>

#include "import/dicom/DicomTag.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/DicomDirectory.h"
#include "support/FuzzSupport.h"

#ifdef VELKORA_FILING_FUZZ_LOADS_VOLUMES
#include <itkImage.h>
#endif

namespace {

constexpr DicomTag kNamedTags[] = {
    DicomTags::SOPInstanceUID,     DicomTags::StudyDate,          DicomTags::SeriesDate,
    DicomTags::StudyTime,          DicomTags::SeriesTime,         DicomTags::AccessionNumber,
    DicomTags::Modality,           DicomTags::StudyDescription,   DicomTags::SeriesDescription,
    DicomTags::PatientName,        DicomTags::PatientID,          DicomTags::PatientSex,
    DicomTags::PatientAge,         DicomTags::SliceThickness,     DicomTags::PatientPosition,
    DicomTags::StudyInstanceUID,   DicomTags::SeriesInstanceUID,  DicomTags::StudyID,
    DicomTags::SeriesNumber,       DicomTags::AcquisitionNumber,  DicomTags::InstanceNumber,
    DicomTags::ImagePositionPatient, DicomTags::ImageOrientationPatient, DicomTags::Laterality,
    DicomTags::NumberOfFrames,     DicomTags::Rows,               DicomTags::Columns,
    DicomTags::PixelSpacing,       DicomTags::WindowCenter,       DicomTags::WindowWidth,
    DicomTags::GridFrameOffsetVector,
};

void AskImage(const ImportDicomImage::Pointer& image, const String& copyPath) {
    for (const DicomTag tag : kNamedTags) image->GetTagString(tag);
    if (image->ReadGeometry()) {
        image->GetSize();
        image->GetPosition();
        image->GetDirection();
        image->GetSpacing();
        image->GetSliceLocation();
        image->GetFrameCount();
        image->GetSliceKey();
    }
    image->SaveAs(copyPath);
}

void AskSeries(const ImportDicomSeries::Pointer& series, const String& copyPath) {
    for (const DicomTag tag : kNamedTags) series->GetTag(tag);
    series->SortImages();
    series->Classify();
    series->IsMonochrome();
    series->IsMultiFrame();
    series->GetSeriesKey();
    for (const ImportDicomImage::Pointer& image : series->GetImages()) AskImage(image, copyPath);
#ifdef VELKORA_FILING_FUZZ_LOADS_VOLUMES
    series->LoadVolume();
#endif
    series->Anonymise("ANONYMOUS", "Anonymous^Patient");
    for (const ImportDicomImage::Pointer& image : series->GetImages()) image->SaveAs(copyPath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    const String input(fuzzsupport::WriteScratchFile("filed.dcm", fuzzsupport::Text(data, size)));
    const String copy(fuzzsupport::ScratchFolder() + "/copy.dcm");
    const auto directory = std::make_shared<DicomDirectory>();
    if (!FileDicomPath(*directory, input)) return 0;
    if (directory->GetPatientCount() != 1) fuzzsupport::Broken("one filed file makes one patient");
    for (const ImportDicomPatient::Pointer& patient : directory->GetPatients()) {
        for (const DicomTag tag : kNamedTags) patient->GetTag(tag);
        for (const ImportDicomStudy::Pointer& study : patient->GetStudies()) {
            for (const DicomTag tag : kNamedTags) study->GetTag(tag);
            study->Classify();
            for (const ImportDicomSeries::Pointer& series : study->GetSeries()) AskSeries(series, copy);
        }
    }
    return 0;
}
