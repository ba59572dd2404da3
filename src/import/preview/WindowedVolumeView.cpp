/*
 * Turns a volume, a window and a slice index into a grey texture. SetImage measures the values,
 * resets window and slice and renders at once, while the mouse handlers only change the window or
 * the index and leave the drawing to Rerender. RenderImage copies image and window under the
 * view's lock and does the slow work after releasing it, so input need not wait for a slice.
 */
#include "import/preview/WindowedVolumeView.h"

#include <itkImage.h>
#include <itkMinimumMaximumImageCalculator.h>

#include <algorithm>
#include <vector>

#include "foundation/logging/Log.h"
#include "gl/window/ThreadContract.h"
#include "import/preview/WindowedSlice.h"

namespace {

constexpr const char* RenderTask = "WindowedVolumeView::UpdateRenderImage";
// Window change per GUI unit dragged, as a share of the volume's value range.
constexpr double WindowDragRate = 0.005;

}  // namespace

// The constructor and destructor are defined below this struct because the unique_ptr needs the
// complete type to delete it.
struct WindowedVolumeView::ImageReference {
    ImagePointer pointer;
};

WindowedVolumeView::WindowedVolumeView(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : ImageViewBase(std::move(name), topValue, leftValue, widthValue, heightValue),
      image(std::make_unique<ImageReference>()) {}

WindowedVolumeView::~WindowedVolumeView() {
    std::lock_guard hold(lock);
    image->pointer = nullptr;
}

WindowedVolumeView::ImagePointer WindowedVolumeView::GetImage() const {
    std::lock_guard hold(lock);
    return image->pointer;
}

std::pair<float, float> WindowedVolumeView::GetWindow() const {
    std::lock_guard hold(lock);
    return {windowMinimum, windowMaximum};
}

void WindowedVolumeView::SetImage(const ImagePointer& value) {
    CHECK_CURRENT_CONTEXT();
    {
        std::lock_guard hold(lock);
        // Setting the same image again returns here, which keeps the window and slice the user has
        // chosen.
        if (value == image->pointer) return;
        image->pointer = value;
        if (value) {
            float smallest = 0.0f, largest = 0.0f;
            try {
                using Calculator = itk::MinimumMaximumImageCalculator<ImageType>;
                const Calculator::Pointer calculator = Calculator::New();
                calculator->SetImage(value);
                calculator->Compute();
                smallest = calculator->GetMinimum();
                largest = calculator->GetMaximum();
            } catch (const itk::ExceptionObject& error) {
                // After a failure both ends stay 0, so the value range is 0 and dragging leaves
                // the window where it is.
                Log(String("Cannot measure the volume: ") + error.GetDescription(), true);
            }
            SetValueRange(smallest, largest);
            windowMinimum = smallest;
            windowMaximum = largest;
            const std::int64_t slices = std::int64_t(value->GetLargestPossibleRegion().GetSize(2));
            depth = slices;
            // Five slices start at index 2, four also at 2.
            sliceIndex = slices / 2;
        } else {
            depth = 0;
        }
    }
    // Runs after the lock is released: RenderImage takes renderLock first and the view's lock
    // second, and holding them the other way round could deadlock with a render on another thread.
    RenderImage();
}

void WindowedVolumeView::RenderImage() {
    std::lock_guard render(renderLock);
    ImagePointer shown;
    float minimum = 0.0f, maximum = 0.0f;
    {
        std::lock_guard hold(lock);
        // This counted reference keeps the volume alive through the render even if SetImage swaps
        // the image meanwhile.
        shown = image->pointer;
        minimum = windowMinimum;
        maximum = windowMaximum;
    }
    if (!shown) {
        ReleaseTexture();
        return;
    }
    const ImageType::SizeType size = shown->GetLargestPossibleRegion().GetSize();
    const int sliceWidth = int(std::min<ImageType::SizeValueType>(size[0], 1u << 30));
    const int sliceHeight = int(std::min<ImageType::SizeValueType>(size[1], 1u << 30));
    // Read apart from the image, so it may belong to a newer volume; an index outside this one
    // yields no bytes and ends in the size check below.
    const std::int64_t index = sliceIndex.load();
    displayedIndex = index;
    if (!PrepareTexture(name + " Nifti RenderImage", sliceWidth, sliceHeight, 1)) return;
    const std::vector<std::uint8_t> bytes = WindowedSlice(*shown, index, minimum, maximum);
    if (bytes.size() != std::size_t(sliceWidth) * std::size_t(sliceHeight)) {
        ReleaseTexture();
        return;
    }
    if (UploadGrey(bytes.data(), sliceWidth, sliceHeight)) upright = true;
}

void WindowedVolumeView::OnLeftDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    const double range = double(GetLargestValue()) - double(GetSmallestValue());
    {
        std::lock_guard hold(lock);
        const double centre = (double(windowMinimum) + double(windowMaximum)) / 2.0;
        const double width = double(windowMaximum) - double(windowMinimum);
        // With a range of 2000 and a window of 0 to 1000, dy 10 moves the centre from 500 to 600
        // and dx 20 widens it from 1000 to 1200, giving 0 to 1200.
        const double newCentre = std::max(0.0, centre + range * e.dy * WindowDragRate);
        const double newWidth = std::max(0.0, width + range * e.dx * WindowDragRate);
        windowMinimum = float(newCentre - newWidth / 2.0);
        windowMaximum = float(newCentre + newWidth / 2.0);
    }
    Rerender(RenderTask);
    windowChanged(SharedAs<ImageViewBase>());
}

void WindowedVolumeView::OnRightDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    StepSlice(e.dy < 0);
}

void WindowedVolumeView::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    e.consumed = true;
    StepSlice(e.wheel > 0);
}

void WindowedVolumeView::StepSlice(bool up) {
    if (!GetImage()) {
        Rerender(RenderTask);
        return;
    }
    const std::int64_t slices = depth.load();
    const std::int64_t index = sliceIndex.load();
    if (up && index < slices - 1) sliceIndex = index + 1;
    else if (!up && index > 0) sliceIndex = index - 1;
    Rerender(RenderTask);
    // Raised even when the index stayed at an end, but not without an image.
    sliceChanged(SharedAs<ImageViewBase>());
}
