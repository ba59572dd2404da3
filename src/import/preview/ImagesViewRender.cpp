// ImagesView::RenderImage: the series' current image through DCMTK's VOI
// window into the view's texture.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "foundation/logging/Log.h"
#include "gl/textures/TextureHandle.h"
#include "import/dicom/ImageRecord.h"
#include "import/preview/ImagesView.h"
#include "import/tree/ImportDicomSeries.h"

namespace {

// The width DCMTK is given for a window dragged (or filed) to zero width.
constexpr double DefaultWindowWidth = 1000.0;

bool IsMonochrome(EP_Interpretation interpretation) {
    return interpretation == EPI_Monochrome1 || interpretation == EPI_Monochrome2;
}

// Sets the series' window on the picture; a window DCMTK refuses (a width
// below 1) is logged, and the picture keeps the window it had.
void ApplyWindow(DicomImage& picture, ImportDicomSeries& shown) {
    const ImportDicomSeries::Window window = shown.UpdateWindow([](ImportDicomSeries::Window& value) {
        if (value.width == 0.0) value.width = DefaultWindowWidth;
    });
    if (!picture.setWindow(window.centre, window.width))
        Log(String::Format("cannot set VOI window center=%f width=%f", window.centre, window.width));
    picture.setPresentationLutShape(ES_PresentationLut(shown.GetPresentationLutShape()));
}

}  // namespace

void ImagesView::RenderImage() {
    std::lock_guard render(renderLock);
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) {
        ReleaseTexture();
        return;
    }
    const std::size_t index = shown->GetCurrentImageIndex();
    displayedIndex = std::int64_t(index);
    const ImportDicomImage::Pointer image = shown->GetImage(index);
    bool drawn = false;
    if (image) {
        image->UsePicture([&](DicomImage& picture, ImageRecord& record) {
            drawn = RenderPicture(picture, record, *shown);
            // Decoded copies of compressed pixel data are dropped; what the
            // data set holds as filed stays.
            record.Use([](DcmDataset* dataset) {
                if (dataset) dataset->removeAllButOriginalRepresentations();
            });
        });
    }
    // Another view may move the window meanwhile; the next frame notices.
    const ImportDicomSeries::Window window = shown->GetWindow();
    renderedCentre = window.centre;
    renderedWidth = window.width;
    if (!drawn) ReleaseTexture();
}

bool ImagesView::RenderPicture(DicomImage& picture, ImageRecord& record, ImportDicomSeries& shown) {
    const EP_Interpretation interpretation = picture.getPhotometricInterpretation();
    const bool monochrome = IsMonochrome(interpretation);
    if (!monochrome && interpretation != EPI_RGB) return false;
    const int pictureWidth = int(picture.getWidth());
    const int pictureHeight = int(picture.getHeight());

    if (monochrome) {
        double smallest = 0.0, largest = 0.0;
        picture.getMinMaxValues(smallest, largest);
        SetValueRange(float(smallest), float(largest));
        const double centre = record.GetNumber(DicomTags::WindowCenter, 0);
        const double width = record.GetNumber(DicomTags::WindowWidth, 0);
        shown.UpdateWindow([&](ImportDicomSeries::Window& window) {
            if (window.width < 0.0) window = {centre, width};
        });
    }
    if (!PrepareTexture(name + " RenderImage", pictureWidth, pictureHeight, monochrome ? 1 : 3)) return false;

    if (monochrome) ApplyWindow(picture, shown);
    const void* bytes = picture.getOutputData(8, 0, 0);
    const bool uploaded =
        monochrome ? UploadGrey(bytes, pictureWidth, pictureHeight) : UploadRgb(bytes, pictureWidth, pictureHeight);
    // The texture holds the picture now; DCMTK's copy would only cost memory
    // in every kept picture.
    picture.deleteOutputData();
    return uploaded;
}
