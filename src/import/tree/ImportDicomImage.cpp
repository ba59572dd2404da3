/*
 * Binds an image to a path or a parsed data set, and reads the file and decodes the picture only
 * when they are first needed. UsePicture leads to LoadImage, then DecodePicture, then GetRecord,
 * each building on the next; the record lock is recursive because DecodePicture calls GetRecord
 * while holding it.
 */
#include "import/tree/ImportDicomImage.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "foundation/logging/Log.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/ImportDicomSeries.h"

std::atomic<std::int64_t> ImportDicomImage::liveCount{0};

ImportDicomImage::ImportDicomImage() { ++liveCount; }

ImportDicomImage::~ImportDicomImage() { --liveCount; }

std::int64_t ImportDicomImage::GetLiveCount() { return liveCount.load(); }

void ImportDicomImage::SetSeries(const std::shared_ptr<ImportDicomSeries>& parent) {
    std::lock_guard guard(parentLock);
    series = parent;
}

std::shared_ptr<ImportDicomSeries> ImportDicomImage::GetSeries() const {
    std::lock_guard guard(parentLock);
    // The link up is weak, so an image does not keep its series alive; empty once the series is
    // gone.
    return series.lock();
}

void ImportDicomImage::SetFile(const std::shared_ptr<ImportDicomSeries>& parent, const String& file) {
    SetSeries(parent);
    std::lock_guard guard(recordLock);
    path = file;
    source = file;
}

void ImportDicomImage::SetDataset(const std::shared_ptr<ImportDicomSeries>& parent,
                                  const std::shared_ptr<DcmDataset>& dataset, const String& file) {
    SetSeries(parent);
    std::lock_guard guard(recordLock);
    record = std::make_shared<ImageRecord>(dataset);
    {
        std::lock_guard geometryGuard(geometryLock);
        geometry.size = {};
        geometry.position = {};
        geometry.direction = {};
        geometry.spacing = {};
    }
    ReadGeometry();
    path = file;
    source = file;
}

String ImportDicomImage::GetPath() const {
    std::lock_guard guard(recordLock);
    return path;
}

std::shared_ptr<ImageRecord> ImportDicomImage::GetRecord() {
    std::lock_guard guard(recordLock);
    // A data set binding sets the record at once, so its path is kept; only an image bound by
    // SetFile goes on to read. Other callers wait on the lock until that read ends.
    if (record || path.empty()) return record;
    // Read once: an unreadable file leaves an empty record, never retried.
    const String file = std::move(path);
    path.clear();
    record = std::make_shared<ImageRecord>(file);
    return record;
}

String ImportDicomImage::GetTagString(DicomTag tag) {
    const std::shared_ptr<ImageRecord> bound = GetRecord();
    return bound ? bound->GetString(tag) : String();
}

bool ImportDicomImage::DecodePicture() {
    std::lock_guard guard(recordLock);
    if (picture || pictureFailed) return picture != nullptr;
    const std::shared_ptr<ImageRecord> bound = GetRecord();
    // Returns without setting pictureFailed, so a missing record or geometry is checked again on
    // the next call; only a failed decode is final.
    if (!bound || !ReadGeometry()) return false;
    // A picture that failed to decode is not tried again.
    String why;
    picture = bound->CreateDicomImage(why);
    pictureFailed = picture == nullptr;
    if (pictureFailed) Log("Skipping the picture of " + source + " (" + why + ")", true);
    return picture != nullptr;
}

bool ImportDicomImage::LoadImage() {
    // Two threads may both get here for one picture: the first decodes, the second finds it done,
    // and both announce it. An image not owned by a shared pointer announces nothing.
    const bool loaded = DecodePicture();
    // Announced unlocked, so a slot may use the image from any thread.
    if (const Pointer self = weak_from_this().lock(); loaded && self) Loaded(self);
    return loaded;
}

bool ImportDicomImage::UsePicture(const PictureUse& use) {
    bool decoded = false;
    {
        std::lock_guard guard(recordLock);
        decoded = picture != nullptr;
    }
    // Decoded (and announced) outside the lock, as LoadImage wants.
    if (!decoded && !LoadImage()) return false;
    // The lock was let go for the announcement, so picture and record are checked again before
    // use. It is then held until `use` returns, which makes other users of this picture wait.
    std::lock_guard guard(recordLock);
    if (!picture || !record) return false;
    use(*picture, *record);
    return true;
}

bool ImportDicomImage::SaveAs(const String& file) {
    // For an image still bound to a path this reads the whole file first, after which GetPath
    // answers empty.
    const std::shared_ptr<ImageRecord> bound = GetRecord();
    return bound && bound->SaveFile(file);
}
