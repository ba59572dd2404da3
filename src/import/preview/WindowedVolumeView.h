#pragma once
// One slice of a float volume (a NIfTI preview), mapped linearly from a
// window of its own onto grey and drawn upright: the slice's first row at
// the bottom. A left drag moves and widens the window, right drags and the
// wheel step through the slices.
//
// Threads: as ImageViewBase. SetImage renders directly, so it is called on a
// thread with a current context (a render task, or the OpenGL worker). The
// view's lock guards the image and the window; the slice index is atomic.
// The volume's voxels are only read, and ITK's pipeline runs on a view of
// them of its own, so several views (and other readers) may share a volume.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "import/preview/ImageViewBase.h"

namespace itk {
template <typename TPixel, unsigned int VImageDimension>
class Image;
template <typename TObjectType>
class SmartPointer;
}  // namespace itk

class WindowedVolumeView : public ImageViewBase {
public:
    using ImageType = itk::Image<float, 3>;
    using ImagePointer = itk::SmartPointer<ImageType>;

    WindowedVolumeView(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Drops the image first.
    ~WindowedVolumeView() override;

    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    void RenderImage() override;

    // Shows the image's middle slice with the window over all its values;
    // nothing happens for the image already shown, and an empty one shows
    // no picture. On a thread with a current context.
    void SetImage(const ImagePointer& value);
    // A counted reference to the image, empty without one.
    ImagePointer GetImage() const;

    std::int64_t GetSliceIndex() const { return sliceIndex.load(); }
    // The window's minimum and maximum.
    std::pair<float, float> GetWindow() const;

private:
    // Steps one slice up or down, stopping at the ends.
    void StepSlice(bool up);

    // The image reference lives in the .cpp file, so this header stays free
    // of ITK's templates.
    struct ImageReference;

    mutable std::recursive_mutex lock;
    std::unique_ptr<ImageReference> image;
    std::atomic<std::int64_t> sliceIndex{0};
    // The image's depth, so the mouse input thread steps without ITK.
    std::atomic<std::int64_t> depth{0};
    float windowMinimum = 0.0f;  // under the lock, with the maximum
    float windowMaximum = 0.0f;
};
