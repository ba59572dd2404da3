#pragma once
// A DICOM attribute key (group, element), ordered by group, then element, as
// DCMTK orders its tag keys. The tree's headers name attributes with this
// small type so that they need no DCMTK header; the .cpp files turn it into a
// DcmTagKey.
#include <compare>
#include <cstdint>

struct DicomTag {
    std::uint16_t group = 0;
    std::uint16_t element = 0;

    constexpr auto operator<=>(const DicomTag&) const = default;
};

// The attributes the tree reads, named by their DCMTK keywords.
namespace DicomTags {
inline constexpr DicomTag SOPInstanceUID{0x0008, 0x0018};
inline constexpr DicomTag StudyDate{0x0008, 0x0020};
inline constexpr DicomTag SeriesDate{0x0008, 0x0021};
inline constexpr DicomTag StudyTime{0x0008, 0x0030};
inline constexpr DicomTag SeriesTime{0x0008, 0x0031};
inline constexpr DicomTag AccessionNumber{0x0008, 0x0050};
inline constexpr DicomTag Modality{0x0008, 0x0060};
inline constexpr DicomTag StudyDescription{0x0008, 0x1030};
inline constexpr DicomTag SeriesDescription{0x0008, 0x103E};
inline constexpr DicomTag PatientName{0x0010, 0x0010};
inline constexpr DicomTag PatientID{0x0010, 0x0020};
inline constexpr DicomTag PatientSex{0x0010, 0x0040};
inline constexpr DicomTag PatientAge{0x0010, 0x1010};
inline constexpr DicomTag SliceThickness{0x0018, 0x0050};
inline constexpr DicomTag PatientPosition{0x0018, 0x5100};
inline constexpr DicomTag StudyInstanceUID{0x0020, 0x000D};
inline constexpr DicomTag SeriesInstanceUID{0x0020, 0x000E};
inline constexpr DicomTag StudyID{0x0020, 0x0010};
inline constexpr DicomTag SeriesNumber{0x0020, 0x0011};
inline constexpr DicomTag AcquisitionNumber{0x0020, 0x0012};
inline constexpr DicomTag InstanceNumber{0x0020, 0x0013};
inline constexpr DicomTag ImagePositionPatient{0x0020, 0x0032};
inline constexpr DicomTag ImageOrientationPatient{0x0020, 0x0037};
inline constexpr DicomTag Laterality{0x0020, 0x0060};
inline constexpr DicomTag NumberOfFrames{0x0028, 0x0008};
inline constexpr DicomTag Rows{0x0028, 0x0010};
inline constexpr DicomTag Columns{0x0028, 0x0011};
inline constexpr DicomTag PixelSpacing{0x0028, 0x0030};
inline constexpr DicomTag WindowCenter{0x0028, 0x1050};
inline constexpr DicomTag WindowWidth{0x0028, 0x1051};
inline constexpr DicomTag GridFrameOffsetVector{0x3004, 0x000C};
}  // namespace DicomTags
