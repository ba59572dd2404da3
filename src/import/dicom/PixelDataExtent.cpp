/*
 * Judges whether a data set's pixel data is long enough for the picture its header describes. The
 * header values are first gathered into one claim, with defaults for absent ones. The original
 * transfer syntax then picks the check: encapsulated data goes with the claim to the check for
 * compressed frames, native data has its byte length compared here.
 */
#include "import/dicom/PixelDataExtent.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <cstdlib>

#include "import/dicom/EncapsulatedFrames.h"

namespace {

std::uint64_t ReadCount(DcmDataset& dataset, const DcmTagKey& key, std::uint64_t absent) {
    Uint16 value = 0;
    if (dataset.findAndGetUint16(key, value).good()) return value;
    return absent;
}

// Text without a number, zero and negative counts all give one frame, as an absent element does.
std::uint64_t ReadFrames(DcmDataset& dataset) {
    const char* text = nullptr;
    if (dataset.findAndGetString(DCM_NumberOfFrames, text).bad() || !text) return 1;
    const long frames = std::strtol(text, nullptr, 10);
    return frames > 1 ? static_cast<std::uint64_t>(frames) : 1;
}

ClaimedPicture ReadClaim(DcmDataset& dataset) {
    ClaimedPicture claim;
    // Zero for absent rows, columns or bits makes the native check refuse the picture; absent
    // samples count as one.
    claim.rows = ReadCount(dataset, DCM_Rows, 0);
    claim.columns = ReadCount(dataset, DCM_Columns, 0);
    claim.samples = ReadCount(dataset, DCM_SamplesPerPixel, 1);
    claim.bitsAllocated = ReadCount(dataset, DCM_BitsAllocated, 0);
    claim.frames = ReadFrames(dataset);
    return claim;
}

bool NativeDataCovers(const ClaimedPicture& claim, std::uint64_t length) {
    if (claim.rows == 0 || claim.columns == 0 || claim.samples == 0 || claim.bitsAllocated == 0) return false;
    // At most 65535^2 x 2^31 x 65535 x 65535: below 2^128, so the product is
    // checked step by step against what the element holds.
    std::uint64_t needed = claim.rows * claim.columns;  // < 2^32
    needed *= claim.samples;                            // < 2^48
    // Bounds one frame before the larger products below; the 1 makes up for the division rounding
    // down.
    if (needed > length * 8 / claim.bitsAllocated + 1) return false;
    if (claim.frames > length) return false;
    // Each frame is rounded up to whole bytes: 512 x 512 of 16 bits is 524288 bytes, so two frames
    // need 1048576.
    return (needed * claim.bitsAllocated + 7) / 8 * claim.frames <= length;
}

}  // namespace

String PixelDataFault(DcmDataset& dataset) {
    DcmElement* pixels = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, pixels).bad() || !pixels) return "no pixel data";
    const ClaimedPicture claim = ReadClaim(dataset);
    if (DcmXfer(dataset.getOriginalXfer()).isEncapsulated()) {
        auto* data = dynamic_cast<DcmPixelData*>(pixels);
        if (!data) return "no compressed pixel data";
        return EncapsulatedPixelDataFault(*data, claim);
    }
    if (!NativeDataCovers(claim, pixels->getLength())) return "pixel data shorter than the picture";
    return {};
}
