// ImagesView's mouse handlers, on the mouse input thread: each takes an
// event no one has consumed and consumes it. They change the series' image
// or window and render through the render task queue.
#include <algorithm>

#include "import/preview/ImagesView.h"
#include "import/tree/ImportDicomSeries.h"

namespace {

constexpr const char* RenderTask = "ImagesView::UpdateRenderImage";
// Window change per GUI unit dragged, as a share of the picture's value range.
constexpr double WindowDragRate = 0.005;

}  // namespace

void ImagesView::OnLeftDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) return;
    const double range = double(GetLargestValue()) - double(GetSmallestValue());
    // The centre stops at 0, so a negative centre (a CT's) cannot be
    // dragged to.
    shown->UpdateWindow([&](ImportDicomSeries::Window& window) {
        window.centre = std::max(0.0, window.centre + range * e.dy * WindowDragRate);
        window.width = std::max(0.0, window.width + range * e.dx * WindowDragRate);
    });
    Rerender(RenderTask);
}

void ImagesView::OnRightDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    if (e.dy < 0) StepImage(true);
    else if (e.dy > 0) StepImage(false);
    else sliceChanged(SharedAs<ImageViewBase>());
}

void ImagesView::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    StepImage(e.wheel > 0);
}

void ImagesView::StepImage(bool next) {
    if (const std::shared_ptr<ImportDicomSeries> shown = GetSeries()) {
        shown->SortImages();
        const std::size_t count = shown->GetImageCount();
        const std::size_t index = shown->GetCurrentImageIndex();
        std::size_t stepped = 0;
        if (index != ImportDicomSeries::NoCurrentImage && count > 0) {
            const std::size_t last = count - 1;
            stepped = next ? std::min(index + 1, last) : (index > 0 ? std::min(index - 1, last) : 0);
        }
        if (stepped != index) {
            shown->SetCurrentImageIndex(stepped);
            Rerender(RenderTask);
        }
    }
    sliceChanged(SharedAs<ImageViewBase>());
}
