/*
 * Holds the images of one series and answers questions about them as a group: attribute texts,
 * slice order, colour type and frame count. A new series is filled by Initialise, which stores the
 * tags, registers the UID, files the first image and then classifies; later files come in through
 * AddFile alone and leave the monochrome flag as it was. Tags missing from the map are fetched
 * from the first image. The image list has its own mutex, while the parent link and the views'
 * window each have a separate one.
 */
#include "import/tree/ImportDicomSeries.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <numeric>

#include "import/tree/FilableImage.h"
#include "import/tree/ImportDicomStudy.h"

namespace {

constexpr DicomTag SeriesTags[] = {
    DicomTags::SeriesInstanceUID, DicomTags::SeriesNumber,      DicomTags::SeriesDate,
    DicomTags::SeriesTime,        DicomTags::Modality,          DicomTags::Laterality,
    DicomTags::SeriesDescription, DicomTags::PatientPosition,   DicomTags::StudyInstanceUID,
    DicomTags::StudyDate,         DicomTags::StudyTime,         DicomTags::StudyDescription,
    DicomTags::StudyID,           DicomTags::AccessionNumber,   DicomTags::PatientID,
    DicomTags::PatientName,       DicomTags::PatientSex,        DicomTags::PatientAge,
    DicomTags::WindowCenter,      DicomTags::WindowWidth,
};

constexpr std::size_t ReservedImages = 64;

}  // namespace

ImportDicomSeries::ImportDicomSeries() { images.Reserve(ReservedImages); }

// By now weak_from_this() has expired and cannot be locked, but it still shares the control block
// with the weak pointer given to Register, so the two can be matched by owner.
ImportDicomSeries::~ImportDicomSeries() { Registry().Erase(tags.Get(DicomTags::SeriesInstanceUID), weak_from_this()); }

DicomNodeRegistry<ImportDicomSeries>& ImportDicomSeries::Registry() {
    // Never destroyed: a tree held by a static pointer may be released after
    // this function's statics are gone, and its nodes still erase themselves.
    static auto* registry = new DicomNodeRegistry<ImportDicomSeries>;
    return *registry;
}

// Needs an owning shared_ptr, as AddFile calls shared_from_this(). NewImage fires for the first
// image before the study can announce this series, so a listener that connects on NewSeries has to
// read the images already present.
void ImportDicomSeries::Initialise(const std::shared_ptr<ImportDicomStudy>& parent, const FilableImage& filable) {
    {
        std::lock_guard guard(parentLock);
        study = parent;
    }
    tags.CopyFrom(*filable.dataset, SeriesTags);
    const String uid = tags.Get(DicomTags::SeriesInstanceUID);
    if (!uid.empty()) Registry().Register(uid, weak_from_this());
    AddFile(filable);
    Classify();
}

void ImportDicomSeries::AddFile(const FilableImage& filable) {
    // Set before the image is announced, so that NewImage listeners can go from the image to its
    // series. AddImage does not set this link.
    filable.image->SetSeries(shared_from_this());
    AddImage(filable.image);
}

void ImportDicomSeries::AddImage(const ImportDicomImage::Pointer& image) {
    images.Append(image);
    NewImage(image);
}

String ImportDicomSeries::GetTag(DicomTag tag) {
    return tags.GetOr(tag, [this, tag]() -> std::optional<String> {
        const ImportDicomImage::Pointer first = images.At(0);
        // No value, rather than an empty text, keeps a question asked too early from fixing an
        // empty answer before an image is filed.
        if (!first) return std::nullopt;
        return first->GetTagString(tag);
    });
}

void ImportDicomSeries::SetTag(DicomTag tag, const String& text) { tags.Set(tag, text); }

std::size_t ImportDicomSeries::GetImageCount() const { return images.Count(); }

std::vector<ImportDicomImage::Pointer> ImportDicomSeries::GetImages() const { return images.Copy(); }

ImportDicomImage::Pointer ImportDicomSeries::GetImage(std::size_t index) const { return images.At(index); }

// Call ReadGeometry on the images first, as the keys are taken as they stand. Locations 30, 10, 20
// give the order 1, 2, 0, and images with a NaN location go last. Images that compare equal may
// change places, because std::sort is not stable.
void ImportDicomSeries::SortImages() {
    std::lock_guard guard(images.Mutex());
    std::vector<ImportDicomImage::Pointer>& list = images.ItemsLocked();
    // Each image's key is read once, under its own lock, so a geometry read
    // on another thread cannot change the order halfway through the sort.
    std::vector<SliceKey> keys;
    keys.reserve(list.size());
    for (const ImportDicomImage::Pointer& image : list) keys.push_back(image->GetSliceKey());
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&keys](std::size_t a, std::size_t b) { return SliceOrder(keys[a], keys[b]); });
    std::vector<ImportDicomImage::Pointer> sorted;
    sorted.reserve(list.size());
    for (const std::size_t index : order) sorted.push_back(list[index]);
    list.swap(sorted);
}

int ImportDicomSeries::GetPhotometricInterpretation() {
    std::lock_guard guard(images.Mutex());
    const std::vector<ImportDicomImage::Pointer>& list = images.ItemsLocked();
    if (list.empty()) return EPI_Unknown;
    // NoMiddleIndex is above any list size, so the first call picks the middle: 0 for one image, 2
    // for five. The index is a position, so after SortImages it may point to another image.
    if (middleIndex >= list.size()) middleIndex = list.size() / 2;
    int interpretation = EPI_Unknown;
    list[middleIndex]->UsePicture(
        [&](DicomImage& picture, ImageRecord&) { interpretation = int(picture.getPhotometricInterpretation()); });
    return interpretation;
}

void ImportDicomSeries::Classify() {
    std::lock_guard guard(images.Mutex());
    // This call locks the image mutex again on the same thread, so that mutex has to be recursive.
    // An unknown interpretation clears the flag, although it starts out true.
    const int interpretation = GetPhotometricInterpretation();
    monochrome = interpretation == EPI_Monochrome1 || interpretation == EPI_Monochrome2;
}

bool ImportDicomSeries::IsMonochrome() const {
    std::lock_guard guard(images.Mutex());
    return monochrome;
}

bool ImportDicomSeries::IsMultiFrame() const {
    // Works on a copy so that the list is not locked while headers are read. A single image with
    // fewer than two frames decides the answer; a missing frame number that reads as 0 counts as
    // 1.
    for (const ImportDicomImage::Pointer& image : images.Copy()) {
        image->ReadGeometry();
        if (image->GetFrameCount() < 2) return false;
    }
    return true;
}

// Empty parts keep their separators: UID 1.2.3, number 4, no date or time and modality CT give
// "1.2.3_4___CT".
String ImportDicomSeries::GetSeriesKey() {
    return GetTag(DicomTags::StudyInstanceUID) + "_" + GetTag(DicomTags::SeriesNumber) + "_" +
           GetTag(DicomTags::SeriesDate) + "_" + GetTag(DicomTags::SeriesTime) + "_" + GetTag(DicomTags::Modality);
}

std::shared_ptr<ImportDicomStudy> ImportDicomSeries::GetStudy() const {
    std::lock_guard guard(parentLock);
    return study.lock();
}

ImportDicomSeries::Window ImportDicomSeries::GetWindow() const {
    std::lock_guard guard(windowLock);
    return window;
}

void ImportDicomSeries::SetWindow(const Window& value) {
    std::lock_guard guard(windowLock);
    window = value;
}

// Using GetWindow and then SetWindow instead could overwrite a change made by another thread in
// between.
ImportDicomSeries::Window ImportDicomSeries::UpdateWindow(const std::function<void(Window&)>& change) {
    std::lock_guard guard(windowLock);
    change(window);
    return window;
}

void ImportDicomSeries::SetStudy(const std::shared_ptr<ImportDicomStudy>& parent) {
    std::lock_guard guard(parentLock);
    study = parent;
}
