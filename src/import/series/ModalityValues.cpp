/*
 * Fills one slice of a float volume from a decoded picture, taking one of two routes. A rescale
 * with whole slope and intercept copies the integers the picture already holds; a fractional one
 * decodes the data set again and applies slope and intercept to the floats in place. Both routes
 * check the plane and its size before the first write to the target, then share one conversion
 * that picks the element type at run time. Data set access goes through the record's callback, so
 * work on data set contents stays inside it.
 */
#include "import/series/ModalityValues.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include <cmath>
#include <cstdint>

#include "import/dicom/ImageRecord.h"

namespace {

template <typename Value>
void Convert(const void* source, std::size_t count, float* target) {
    const auto* values = static_cast<const Value*>(source);
    // Float holds integers exactly up to 16777216, so 8 and 16 bit values survive unchanged, while
    // a 32 bit 16777217 becomes 16777216.
    for (std::size_t i = 0; i < count; ++i) target[i] = static_cast<float>(values[i]);
}

struct Rescale {
    double slope = 1.0;
    double intercept = 0.0;
    // The defaults 1 and 0 count as whole, so a data set without rescale tags takes the direct
    // route. A slope of 0.5 has floor 0 and does not.
    bool IsWhole() const { return std::floor(slope) == slope && std::floor(intercept) == intercept; }
};

Rescale ReadRescale(ImageRecord& record) {
    Rescale rescale;
    record.Use([&](DcmDataset* dataset) {
        if (!dataset) return;
        Float64 value = 0.0;
        // A missing, unreadable, infinite or NaN value leaves the default standing, separately for
        // slope and intercept.
        if (dataset->findAndGetFloat64(DCM_RescaleSlope, value).good() && std::isfinite(value)) rescale.slope = value;
        if (dataset->findAndGetFloat64(DCM_RescaleIntercept, value).good() && std::isfinite(value))
            rescale.intercept = value;
    });
    return rescale;
}

// The picture's single plane of values, when it holds `first + count` of them.
const DiPixel* PlaneWith(const DicomImage& picture, std::size_t first, std::size_t count, String& why) {
    const DiPixel* pixels = picture.getInterData();
    if (!pixels || !pixels->getData()) {
        why = "no pixel data";
        return nullptr;
    }
    if (pixels->getPlanes() != 1) {
        why = "not monochrome";
        return nullptr;
    }
    // The second 4 x 4 frame has first 16 and count 16, so the plane must hold at least 32 values.
    if (pixels->getCount() < first + count) {
        why = "size mismatch";
        return nullptr;
    }
    return pixels;
}

std::size_t ValueSize(EP_Representation representation) {
    switch (representation) {
        case EPR_Uint8:
        case EPR_Sint8: return 1;
        case EPR_Uint16:
        case EPR_Sint16: return 2;
        case EPR_Uint32:
        case EPR_Sint32: return 4;
    }
    // An unknown representation gives offset 0; ConvertValues then refuses it before reading
    // anything.
    return 0;
}

bool CopyConverted(const DiPixel& pixels, std::size_t first, std::size_t count, float* target, String& why) {
    const EP_Representation representation = pixels.getRepresentation();
    // The offset is in bytes while `first` counts values: value 16 of a 16 bit plane starts at
    // byte 32.
    const auto* start = static_cast<const std::uint8_t*>(pixels.getData()) + first * ValueSize(representation);
    if (!ConvertValues(representation, start, count, target)) {
        why = "unsupported representation";
        return false;
    }
    return true;
}

}  // namespace

bool ConvertValues(int representation, const void* source, std::size_t count, float* target) {
    switch (static_cast<EP_Representation>(representation)) {
        case EPR_Uint8: Convert<std::uint8_t>(source, count, target); return true;
        case EPR_Sint8: Convert<std::int8_t>(source, count, target); return true;
        case EPR_Uint16: Convert<std::uint16_t>(source, count, target); return true;
        case EPR_Sint16: Convert<std::int16_t>(source, count, target); return true;
        case EPR_Uint32: Convert<std::uint32_t>(source, count, target); return true;
        case EPR_Sint32: Convert<std::int32_t>(source, count, target); return true;
    }
    return false;
}

bool CopyModalityValues(const DicomImage& picture, ImageRecord& record, std::size_t first, std::size_t count,
                        float* target, String& why) {
    const DiPixel* pixels = PlaneWith(picture, first, count, why);
    if (!pixels) return false;
    const Rescale rescale = ReadRescale(record);
    if (rescale.IsWhole()) return CopyConverted(*pixels, first, count, target, why);

    // The stored values, decoded once more without DCMTK's modality
    // transformation, rescaled in double.
    bool copied = false;
    record.Use([&](DcmDataset* dataset) {
        if (!dataset) return;
        // Frame arguments 0 and 0 decode every frame, so `first` counts from the start of the
        // file. The picture owns the pixels and dies with this callback, so the copy has to finish
        // inside it.
        DicomImage stored(dataset, dataset->getOriginalXfer(), CIF_IgnoreModalityTransformation, 0UL, 0UL);
        if (stored.getStatus() != EIS_Normal) {
            why = DicomImage::getString(stored.getStatus());
            return;
        }
        const DiPixel* storedPixels = PlaneWith(stored, first, count, why);
        if (!storedPixels || !CopyConverted(*storedPixels, first, count, target, why)) return;
        // The target holds stored integers until this loop: with slope 0.5 and intercept -10, a
        // stored 101 ends as 40.5.
        for (std::size_t i = 0; i < count; ++i)
            target[i] = static_cast<float>(rescale.slope * static_cast<double>(target[i]) + rescale.intercept);
        copied = true;
    });
    return copied;
}
