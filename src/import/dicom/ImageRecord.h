#pragma once
// One parsed DICOM file: its data set and the lock every access to it takes.
// Reads answer the neutral value (empty text, 0, no picture) when the file
// could not be read. A record may share its data set with the caller that
// parsed it; after handing it over, that caller leaves the data set alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"

class DcmDataset;
class DicomImage;

class ImageRecord {
public:
    // Reads the whole file into memory, so the record no longer depends on
    // it; an unreadable file leaves the data set empty.
    explicit ImageRecord(const String& path);
    // Shares a data set a caller has already parsed.
    explicit ImageRecord(std::shared_ptr<DcmDataset> dataset);

    ImageRecord(const ImageRecord&) = delete;
    ImageRecord& operator=(const ImageRecord&) = delete;

    bool HasDataset() const;

    // The whole-value text of the element.
    String GetString(DicomTag tag) const;
    // The first value as an unsigned 16-bit number; 0 when absent.
    std::uint16_t GetUint16(DicomTag tag) const;
    // The first value of any integer VR; 0 when absent.
    long GetLongInt(DicomTag tag) const;
    // Value number `index` read as a 32-bit float (GeometryNumber); 0 when
    // absent or not finite.
    float GetNumber(DicomTag tag, unsigned long index) const;
    // GetNumber for the first values.size() values, the element looked up once.
    void GetNumbers(DicomTag tag, std::span<float> values) const;

    // Replaces the value of an existing element; an absent one is not created.
    void SetString(DicomTag tag, const String& text);
    // Deletes the first top-level element with the tag; elements inside
    // sequences stay.
    void Remove(DicomTag tag);

    // A new decoded picture of the data set (all frames), read without
    // loading or decompressing the whole pixel data into the data set. Empty
    // without a data set and when DCMTK cannot decode the pixels (a file gone
    // since it was parsed, a compression nobody decodes): a picture that does
    // not decode is no picture. Pixel data that cannot hold the picture its
    // header claims is refused before any decoder runs (PixelDataFault).
    std::shared_ptr<DicomImage> CreateDicomImage() const;
    // The same, telling why there is no picture in `why` (DCMTK's status
    // text, the pixel data's fault, or "out of memory").
    std::shared_ptr<DicomImage> CreateDicomImage(String& why) const;
    // Why no picture can be made, found by decoding the first frame alone;
    // empty when it decodes.
    String PictureFault() const;

    // Writes the data set as a Part 10 file with a new meta header, in its
    // own transfer syntax with DCMTK's defaults. True when DCMTK reports
    // success and every value left on disk was read into the file; false,
    // without a file, when one could not be (its file gone or cut short).
    bool SaveFile(const String& path) const;

    // Runs `use` with the data set (null when there is none) under the
    // record's lock, for callers that need DCMTK itself.
    void Use(const std::function<void(DcmDataset*)>& use) const;

private:
    mutable std::recursive_mutex lock;
    std::shared_ptr<DcmDataset> dataset;
};
