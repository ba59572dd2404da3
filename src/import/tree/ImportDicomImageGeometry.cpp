// The geometry of an image and the slice order built on it.
#include <cmath>
#include <vector>

#include "import/dicom/DicomText.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/ImportDicomImage.h"

namespace {

// Four decimals, so that positions written with different precision by
// different makers compare equal.
double Round4(double value) { return std::floor(value * 10000.0 + 0.5) / 10000.0; }

}  // namespace

bool ImportDicomImage::ReadGeometry() {
    {
        std::lock_guard guard(geometryLock);
        // A location of exactly 0 reads again: it cannot be told from "not read".
        if (geometry.sliceLocation != 0.0f) return true;
    }
    const std::shared_ptr<ImageRecord> bound = GetRecord();
    if (!bound) return false;
    const ImageRecord& source = *bound;

    std::lock_guard guard(geometryLock);
    Geometry& g = geometry;
    g.acquisitionNumber = std::int32_t(source.GetLongInt(DicomTags::AcquisitionNumber));
    g.instanceNumber = std::int32_t(source.GetLongInt(DicomTags::InstanceNumber));
    const std::uint16_t columns = source.GetUint16(DicomTags::Columns);
    const std::uint16_t rows = source.GetUint16(DicomTags::Rows);
    g.size = {columns, rows, 1};
    if (columns == 0 || rows == 0) return false;

    // Each attribute is looked up once for all its values.
    float position[3];
    source.GetNumbers(DicomTags::ImagePositionPatient, position);
    for (int axis = 0; axis < 3; ++axis) g.position[axis] = Round4(position[axis]);

    float orientation[6];
    source.GetNumbers(DicomTags::ImageOrientationPatient, orientation);
    for (int row = 0; row < 3; ++row) {
        g.direction[row * 3 + 0] = orientation[row];
        g.direction[row * 3 + 1] = orientation[row + 3];
        g.direction[row * 3 + 2] = 0.0;
    }
    for (double& value : g.direction) value = Round4(value);
    // The normal is the cross product of the rounded row and column
    // directions, itself not rounded.
    const auto d = [&g](int row, int column) { return g.direction[row * 3 + column]; };
    g.direction[0 * 3 + 2] = d(1, 0) * d(2, 1) - d(1, 1) * d(2, 0);
    g.direction[1 * 3 + 2] = d(2, 0) * d(0, 1) - d(0, 0) * d(2, 1);
    g.direction[2 * 3 + 2] = d(0, 0) * d(1, 1) - d(0, 1) * d(1, 0);

    // Pixel Spacing holds the spacing between rows first.
    float pixelSpacing[2];
    source.GetNumbers(DicomTags::PixelSpacing, pixelSpacing);
    g.spacing[1] = pixelSpacing[0];
    g.spacing[0] = pixelSpacing[1];
    g.spacing[2] = source.GetNumber(DicomTags::SliceThickness, 0);
    if (g.spacing[2] <= 0.0) {
        // An RT dose grid gives its slice distance as frame offsets.
        const std::vector<String> offsets = source.GetString(DicomTags::GridFrameOffsetVector).Split('\\');
        if (offsets.size() >= 2 && offsets[0].IsNumber())
            g.spacing[2] = double(GeometryNumber(offsets[1])) - double(GeometryNumber(offsets[0]));
    }
    for (double& value : g.spacing) value = Round4(value);

    // Stored as a float after each addition, as the slice order compares it.
    float location = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        location = float(double(location) + g.position[axis] * g.direction[axis * 3 + 2]);
    g.sliceLocation = location;

    const long frames = source.GetLongInt(DicomTags::NumberOfFrames);
    g.frameCount = frames == 0 ? 1 : frames;
    return true;
}

std::array<std::uint64_t, 3> ImportDicomImage::GetSize() const {
    std::lock_guard guard(geometryLock);
    return geometry.size;
}

ImportDicomImage::Vector3 ImportDicomImage::GetPosition() const {
    std::lock_guard guard(geometryLock);
    return geometry.position;
}

ImportDicomImage::Matrix3 ImportDicomImage::GetDirection() const {
    std::lock_guard guard(geometryLock);
    return geometry.direction;
}

ImportDicomImage::Vector3 ImportDicomImage::GetSpacing() const {
    std::lock_guard guard(geometryLock);
    return geometry.spacing;
}

float ImportDicomImage::GetSliceLocation() const {
    std::lock_guard guard(geometryLock);
    return geometry.sliceLocation;
}

std::int64_t ImportDicomImage::GetFrameCount() const {
    std::lock_guard guard(geometryLock);
    return geometry.frameCount;
}

std::int32_t ImportDicomImage::GetAcquisitionNumber() const {
    std::lock_guard guard(geometryLock);
    return geometry.acquisitionNumber;
}

std::int32_t ImportDicomImage::GetInstanceNumber() const {
    std::lock_guard guard(geometryLock);
    return geometry.instanceNumber;
}

SliceKey ImportDicomImage::GetSliceKey() const {
    std::lock_guard guard(geometryLock);
    return {geometry.sliceLocation, geometry.acquisitionNumber, geometry.instanceNumber};
}

bool SliceOrder(const SliceKey& a, const SliceKey& b) {
    const bool aUnknown = std::isnan(a.sliceLocation);
    const bool bUnknown = std::isnan(b.sliceLocation);
    if (aUnknown != bUnknown) return bUnknown;
    if (!aUnknown && a.sliceLocation != b.sliceLocation) return a.sliceLocation < b.sliceLocation;
    if (a.acquisitionNumber >= 0) return a.acquisitionNumber < b.acquisitionNumber;
    if (b.acquisitionNumber >= 0) return true;
    return a.instanceNumber < b.instanceNumber;
}

bool ImportDicomImage::SliceOrder(const Pointer& a, const Pointer& b) {
    return ::SliceOrder(a->GetSliceKey(), b->GetSliceKey());
}
