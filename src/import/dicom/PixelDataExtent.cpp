#include "import/dicom/PixelDataExtent.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::uint64_t ReadCount(DcmDataset& dataset, const DcmTagKey& key, std::uint64_t absent) {
    Uint16 value = 0;
    if (dataset.findAndGetUint16(key, value).good()) return value;
    return absent;
}

std::uint64_t ReadFrames(DcmDataset& dataset) {
    const char* text = nullptr;
    if (dataset.findAndGetString(DCM_NumberOfFrames, text).bad() || !text) return 1;
    const long frames = std::strtol(text, nullptr, 10);
    return frames > 1 ? static_cast<std::uint64_t>(frames) : 1;
}

}  // namespace

bool PixelDataCoversPicture(DcmDataset& dataset) {
    DcmElement* pixels = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, pixels).bad() || !pixels) return false;
    if (DcmXfer(dataset.getOriginalXfer()).isEncapsulated()) return true;
    const std::uint64_t rows = ReadCount(dataset, DCM_Rows, 0);
    const std::uint64_t columns = ReadCount(dataset, DCM_Columns, 0);
    const std::uint64_t samples = ReadCount(dataset, DCM_SamplesPerPixel, 1);
    const std::uint64_t bits = ReadCount(dataset, DCM_BitsAllocated, 0);
    if (rows == 0 || columns == 0 || samples == 0 || bits == 0) return false;
    // At most 65535^2 x 2^31 x 65535 x 65535: below 2^128, so the product is
    // checked step by step against what the element holds.
    const std::uint64_t length = pixels->getLength();
    std::uint64_t needed = rows * columns;  // < 2^32
    needed *= samples;                      // < 2^48
    if (needed > length * 8 / bits + 1) return false;
    const std::uint64_t frames = ReadFrames(dataset);
    if (frames > length) return false;
    return (needed * bits + 7) / 8 * frames <= length;
}
