#pragma once
// One file of a series. An image is bound either to a data set parsed while
// filing (SetDataset: record and geometry at once) or only to a path
// (SetFile: the archive's images), whose file is read in full when the
// record is first asked for. A file that cannot be read leaves an empty
// record for good: every value then reads as empty or 0.
//
// Two recursive locks: the record lock guards path, record and picture, and
// is held through every use of the picture; the geometry lock guards the
// geometry. The record lock is taken before the geometry lock (and before
// the record's own lock), never the other way.
#include <array>
#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"

class DcmDataset;
class DicomImage;
class ImageRecord;
class ImportDicomSeries;
class UidReplacement;

// What the slice order compares, taken from one image at one moment.
struct SliceKey {
    float sliceLocation = 0.0f;
    std::int32_t acquisitionNumber = -1;
    std::int32_t instanceNumber = -1;
};

// True when a comes before b: by slice location; at equal locations by
// acquisition number, images without one (negative) first and those among
// themselves by instance number. A location that is not a number sorts after
// every other, and all such are equal there: the order stays a strict weak
// ordering, which std::sort needs.
bool SliceOrder(const SliceKey& a, const SliceKey& b);

class ImportDicomImage : public std::enable_shared_from_this<ImportDicomImage> {
public:
    using Pointer = std::shared_ptr<ImportDicomImage>;
    using Vector3 = std::array<double, 3>;
    // Row by row: column 0 the row direction, column 1 the column direction,
    // column 2 the slice normal.
    using Matrix3 = std::array<double, 9>;

    ImportDicomImage();
    ~ImportDicomImage();
    ImportDicomImage(const ImportDicomImage&) = delete;
    ImportDicomImage& operator=(const ImportDicomImage&) = delete;

    // Live images over every tree of the program.
    static std::int64_t GetLiveCount();

    // Binds the image to a path; the file is not touched until the record is needed.
    void SetFile(const std::shared_ptr<ImportDicomSeries>& series, const String& path);
    // The series the image belongs to; none for an image made ahead of filing.
    void SetSeries(const std::shared_ptr<ImportDicomSeries>& series);
    // Binds the image to a parsed data set and reads its geometry.
    void SetDataset(const std::shared_ptr<ImportDicomSeries>& series, const std::shared_ptr<DcmDataset>& dataset,
                    const String& path);

    // The record; for an image bound to a path, the first call reads the
    // whole file and the path is emptied. Empty only for an image never bound.
    std::shared_ptr<ImageRecord> GetRecord();
    // The record's whole-value text; empty without record.
    String GetTagString(DicomTag tag);

    // Reads the geometry from the record unless a slice location is known;
    // true when it is known. A file without Rows or Columns has none.
    bool ReadGeometry();
    // Decodes the picture once and keeps it; emits Loaded each time a
    // picture is there. True when it is.
    bool LoadImage();
    // LoadImage without the announcement: a series load decodes its images
    // on several threads and announces them afterwards on its own. A file
    // whose picture does not decode is logged once, with the reason.
    bool DecodePicture();
    // Runs `use` with the picture, decoded on first use, and the record it
    // was made from, both under the record lock; false, without calling
    // `use`, when there is no picture. DCMTK's picture is no object for two
    // threads at once: a render sets its window and makes its output data
    // while a series load copies its values on worker threads, so every use
    // of it goes through here and none keeps it beyond `use`.
    using PictureUse = std::function<void(DicomImage& picture, ImageRecord& record)>;
    bool UsePicture(const PictureUse& use);
    // Writes the record's data set to `path`; false without record or when
    // DCMTK fails.
    bool SaveAs(const String& path);
    // Applies the Basic Application Level Confidentiality Profile to the
    // record (ConfidentialityProfile.h): the patient ID and name replaced,
    // what identifies the patient removed, the UIDs replaced through
    // `uids`; read first when the image is bound to a path; an image without
    // data set stays as it is (import/archive/). Without `uids` the image's
    // UIDs get new ones of their own.
    void Anonymise(const String& id, const String& name);
    void Anonymise(const String& id, const String& name, UidReplacement& uids);

    std::shared_ptr<ImportDicomSeries> GetSeries() const;
    // The bound path; empty once the file has been read.
    String GetPath() const;

    std::array<std::uint64_t, 3> GetSize() const;
    Vector3 GetPosition() const;
    Matrix3 GetDirection() const;
    Vector3 GetSpacing() const;
    float GetSliceLocation() const;
    std::int64_t GetFrameCount() const;
    std::int32_t GetAcquisitionNumber() const;
    std::int32_t GetInstanceNumber() const;
    SliceKey GetSliceKey() const;

    // The slice order of the two images' keys.
    static bool SliceOrder(const Pointer& a, const Pointer& b);

    // The image each time LoadImage finds a picture.
    boost::signals2::signal<void(Pointer)> Loaded;

private:
    struct Geometry {
        std::int32_t acquisitionNumber = -1;
        std::int32_t instanceNumber = -1;
        std::array<std::uint64_t, 3> size{};
        Vector3 position{};
        Matrix3 direction{};
        Vector3 spacing{};
        float sliceLocation = 0.0f;
        std::int64_t frameCount = 0;
    };

    mutable std::recursive_mutex recordLock;
    String path;
    // The file the image was bound to, kept for log lines after `path` is emptied.
    String source;
    std::shared_ptr<ImageRecord> record;
    std::shared_ptr<DicomImage> picture;
    bool pictureFailed = false;

    mutable std::recursive_mutex geometryLock;
    Geometry geometry;

    mutable std::mutex parentLock;
    std::weak_ptr<ImportDicomSeries> series;

    static std::atomic<std::int64_t> liveCount;
};
