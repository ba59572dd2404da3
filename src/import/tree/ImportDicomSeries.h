#pragma once
// One series of a study: its images in the order of filing until sorted,
// the attribute texts of its first file, and whether it is monochrome (the
// series import and the body-area scans refuse the others).
//
// The list lock guards the image list, the middle index and the monochrome
// flag; the tag lock is taken before it, never after.
//
// What the preview views show of the series lives here, so that every view
// of one series shows the same image with the same window: the current image
// index, the window and the presentation LUT shape. Views change them on the
// mouse input thread while renders read them on threads with an OpenGL
// context: the index and the shape are atomics, the window pair has a small
// lock of its own, taken after every other lock and around no call.
#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"
#include "import/tree/DicomChildList.h"
#include "import/tree/DicomNodeRegistry.h"
#include "import/tree/DicomTagMap.h"
#include "import/tree/ImportDicomImage.h"

class ImportDicomStudy;
class UidReplacement;
struct FilableImage;

namespace itk {
template <typename TPixel, unsigned int VImageDimension> class Image;
template <typename TObject> class SmartPointer;
}  // namespace itk

class ImportDicomSeries : public std::enable_shared_from_this<ImportDicomSeries> {
public:
    using Pointer = std::shared_ptr<ImportDicomSeries>;
    static constexpr std::size_t NoMiddleIndex = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t NoCurrentImage = std::numeric_limits<std::size_t>::max();

    // A VOI window; a negative width means none is set.
    struct Window {
        double centre = -1.0;
        double width = -1.0;
    };

    ImportDicomSeries();
    ~ImportDicomSeries();
    ImportDicomSeries(const ImportDicomSeries&) = delete;
    ImportDicomSeries& operator=(const ImportDicomSeries&) = delete;

    // Series Instance UID to series, over every tree; series with an empty
    // UID are not entered.
    static DicomNodeRegistry<ImportDicomSeries>& Registry();

    // Takes the series attributes of the first file, registers a non-empty
    // UID, files the first image and classifies the series.
    void Initialise(const std::shared_ptr<ImportDicomStudy>& study, const FilableImage& filable);
    // The file's image joins the series: appended, announced.
    void AddFile(const FilableImage& filable);
    // Appends an existing image and announces it.
    void AddImage(const ImportDicomImage::Pointer& image);

    // The stored text; a tag the series lacks is read from its first image
    // and kept (the empty text too), so the answer stays that of the first
    // image filed whatever the order later. Without images: empty, not kept.
    String GetTag(DicomTag tag);
    void SetTag(DicomTag tag, const String& text);

    std::size_t GetImageCount() const;
    std::vector<ImportDicomImage::Pointer> GetImages() const;
    // `index` below the image count; empty otherwise.
    ImportDicomImage::Pointer GetImage(std::size_t index) const;

    // Sorts the image list by the slice order.
    void SortImages();

    // Refreshes the monochrome flag from the photometric interpretation.
    void Classify();
    // DCMTK's photometric interpretation (EP_Interpretation) of the picture
    // of the middle image, 0 (unknown) without images or picture. The middle
    // index is fixed at the first call: a series classified when it held one
    // image keeps using that image.
    int GetPhotometricInterpretation();
    bool IsMonochrome() const;
    // True when every image holds two frames or more (true when empty).
    bool IsMultiFrame() const;

    // Study Instance UID, Series Number, Series Date, Series Time and
    // Modality joined by "_": names a series across sources.
    String GetSeriesKey();

    std::shared_ptr<ImportDicomStudy> GetStudy() const;
    // The parent of a series made without a first file (the archive reader's).
    void SetStudy(const std::shared_ptr<ImportDicomStudy>& parent);
    // ImportDicomImage::Anonymise for every image, one new UID per original
    // throughout the series (import/archive/).
    void Anonymise(const String& id, const String& name);
    void Anonymise(const String& id, const String& name, UidReplacement& uids);

    // The image the views show; NoCurrentImage until a view sets one.
    std::size_t GetCurrentImageIndex() const { return currentImageIndex.load(); }
    void SetCurrentImageIndex(std::size_t index) { currentImageIndex.store(index); }
    // The views' window, centre and width -1 until set.
    Window GetWindow() const;
    void SetWindow(const Window& value);
    // Changes the window in one step under its lock; `change` must not call
    // back into the series. Answers the new window.
    Window UpdateWindow(const std::function<void(Window&)>& change);
    // DCMTK's presentation LUT shape (ES_PresentationLut), 0 the default.
    int GetPresentationLutShape() const { return presentationLutShape.load(); }
    void SetPresentationLutShape(int shape) { presentationLutShape.store(shape); }

    // The series as one float volume in patient geometry (import/series/);
    // empty, with a log line saying why, when it cannot be loaded. Never throws.
    // Slices sit where their Image Position puts them along the normal: with
    // slices missing the volume has empty planes in their place, and
    // `notice`, when given, receives the line that tells the user so
    // (empty otherwise).
    itk::SmartPointer<itk::Image<float, 3>> LoadVolume(String* notice = nullptr);
    // The road of a series made of one multi-frame image (a dose grid).
    itk::SmartPointer<itk::Image<float, 3>> LoadMultiFrameVolume();

    boost::signals2::signal<void(ImportDicomImage::Pointer)> NewImage;

private:
    mutable std::mutex parentLock;
    std::weak_ptr<ImportDicomStudy> study;
    DicomTagMap tags;
    DicomChildList<ImportDicomImage> images;
    std::size_t middleIndex = NoMiddleIndex;
    bool monochrome = true;

    std::atomic<std::size_t> currentImageIndex{NoCurrentImage};
    mutable std::mutex windowLock;
    Window window;
    std::atomic<int> presentationLutShape{0};
};
