// DICOM files as a folder scan or a storage-server peer delivers them: the
// file head read for filing (values left on disk), the record read whole,
// and the picture each decodes, compressed pixel data (RLE, JPEG, JPEG-LS)
// included. A picture's claimed size must never cost more memory than the
// decoding limit allows.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdint>
#include <memory>

#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomTag.h"
#include "import/dicom/EncapsulatedFrames.h"
#include "import/dicom/ImageRecord.h"
#include "support/FuzzSupport.h"

namespace {

// What filing and loading read of a record: the geometry values and the picture.
void UseRecord(const ImageRecord& record) {
    float position[3];
    record.GetNumbers(DicomTags::ImagePositionPatient, position);
    record.GetString(DicomTags::SeriesInstanceUID);
    record.GetLongInt(DicomTags::NumberOfFrames);
    String why;
    const std::shared_ptr<DicomImage> picture = record.CreateDicomImage(why);
    if (picture) {
        const std::uint64_t values = std::uint64_t(picture->getWidth()) * picture->getHeight() *
                                    picture->getFrameCount();
        if (values > MaxDecodedPictureBytes()) fuzzsupport::Broken("a decoded picture stays within the limit");
        picture->getInterData();
    } else if (why.empty()) {
        fuzzsupport::Broken("a refused picture tells why");
    }
    record.PictureFault();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // DCMTK's own complaints about every broken input would be most of the run.
    // libFuzzer's malloc limit (256 MB) must hold DCMTK's buffers for the
    // largest picture let through.
    static const bool once = (OFLog::configure(OFLogger::OFF_LOG_LEVEL), SetMaxDecodedPictureBytes(32u << 20), true);
    (void)once;
    const String path(fuzzsupport::WriteScratchFile("input.dcm", fuzzsupport::Text(data, size)).c_str());
    // As filing reads it: long values stay on disk and are read when asked for.
    const DicomFileRead head = ReadDicomFile(path, 16);
    if (head.dataset) UseRecord(ImageRecord(head.dataset));
    // As a lazily bound image reads it: every value in memory.
    UseRecord(ImageRecord(path));
    return 0;
}
