/*
 * Builds the five drag buttons of a slice view as its children, all at 0, 0 until a derived view
 * calls PlaceHandles, which has to run again whenever the view's size changes.
 */
#include "tools/alignment/HandleAlignView.h"

#include "gui/widgets/PictureButtons.h"
#include "tools/alignment/AlignmentPictures.h"

namespace {

std::shared_ptr<DragButton> MakeHandle(const char* name, int picture) {
    return std::make_shared<DragButton>(name, 0, 0, HandleAlignView::HandleSize, HandleAlignView::HandleSize,
                                        picture, picture);
}

}  // namespace

HandleAlignView::HandleAlignView(String viewName, const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal)
    : BodyArea2DView(std::move(viewName), planeMatrix, flipped, negatedNormal),
      rotateRight(MakeHandle("RotateRight", AnatomyPicture)),
      resizeLeft(MakeHandle("ResizeLeft", ResizeSidePicture)),
      resizeRight(MakeHandle("ResizeRight", ResizeSidePicture)),
      resizeTop(MakeHandle("ResizeTop", ResizeEndPicture)),
      resizeBottom(MakeHandle("ResizeBottom", ResizeEndPicture)) {
    for (const std::shared_ptr<DragButton>& handle : {rotateRight, resizeLeft, resizeRight, resizeTop, resizeBottom})
        AddChild(handle);
}

HandleAlignView::~HandleAlignView() = default;

void HandleAlignView::PlaceHandles() {
    const int w = width, h = height;
    // SetPosition takes the top first, and the numbers follow from a HandleSize of 32: 64 is a
    // margin of 32 plus the handle, 16 is half a handle. In a view 400 wide and 300 high this
    // handle gets top 32, left 336.
    rotateRight->SetPosition(32, w - 64);
    resizeLeft->SetPosition(h / 2 - 16, 32);
    resizeRight->SetPosition(h / 2 - 16, w - 64);
    resizeTop->SetPosition(32, w / 2 - 16);
    resizeBottom->SetPosition(h - 64, w / 2 - 16);
}
