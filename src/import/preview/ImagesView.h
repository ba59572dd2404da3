#pragma once
// One image of a DICOM series, shown with the series' window. The series
// holds the current image index and the window, so every view of one series
// shows the same image with the same window: a view follows another that
// moved them at its next frame. Right drags and the wheel step through the
// images, a left drag changes the window, and the context menu opens a
// larger preview form ("Preview", only when the view is made with that
// option), starts the import of the series ("Import Volume") or lists the
// shown image's attributes ("Properties").
//
// Threads: as ImageViewBase. SetSeries renders at once when its thread has
// a current context (the OpenGL worker sets up previews that way), and
// otherwise posts "ImagesView::UpdateRenderImage". The view's lock guards
// the series and the preview form; renders copy the series under it and
// work on the copy.
#include <cstddef>
#include <memory>
#include <mutex>

#include "import/preview/ImageViewBase.h"

class ControlLifetime;
class DicomImage;
class DicomSeriesPreviewForm;
class ImageRecord;
class ImportDicomSeries;
class Menu;

class ImagesView : public ImageViewBase {
public:
    ImagesView(String name, int topValue, int leftValue, int widthValue, int heightValue, bool withPreview);
    ~ImagesView() override;

    // Renders when the view has no texture, or when the series' image or
    // window is no longer the one shown; refreshes the tooltip.
    void OnUpdate() override;
    // The picture, then the tooltip's first two lines while the mouse is
    // elsewhere.
    void OnDraw() override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    void RenderImage() override;

    // Shows the series (sorted, at its current image, the middle one when
    // that is not set); an empty series leaves the last picture shown.
    void SetSeries(const std::shared_ptr<ImportDicomSeries>& value);
    std::shared_ptr<ImportDicomSeries> GetSeries() const;

    // A new preview form on the series, which replaces the view's previous
    // one in the document. Mouse input thread.
    void OpenPreview();
    // "ImageSubPropertiesForm" with the 26 attributes of the series' current
    // image. Mouse input thread.
    void ShowProperties();

    std::shared_ptr<DicomSeriesPreviewForm> GetPreviewForm() const;
    bool HasPreviewOption() const { return withPreview; }

private:
    // Steps to the next or the previous image, stopping at the ends.
    void StepImage(bool next);
    std::shared_ptr<Menu> MakeContextMenu();
    // Shows the picture; false when it cannot be shown.
    bool RenderPicture(DicomImage& picture, ImageRecord& record, ImportDicomSeries& shown);

    mutable std::recursive_mutex lock;
    std::shared_ptr<ImportDicomSeries> series;
    std::shared_ptr<DicomSeriesPreviewForm> previewForm;
    std::unique_ptr<ControlLifetime> previewLifetime;
    const bool withPreview;
    // The window the picture was last rendered with (width -1: none).
    std::atomic<double> renderedCentre{-1.0};
    std::atomic<double> renderedWidth{-1.0};
};
