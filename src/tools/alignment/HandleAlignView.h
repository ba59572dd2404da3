#pragma once
// A slice view carrying the five drag handles of the alignment views:
// turning at the upper right and resizing at the middle of each edge, each
// HandleSize square, children of the view. The derived view connects their
// signals and places them while it is shown.
#include <memory>

#include <glm/mat4x4.hpp>

#include "anatomy/views/BodyArea2DView.h"

class DragButton;

class HandleAlignView : public BodyArea2DView {
public:
    static constexpr int HandleSize = 32;

    HandleAlignView(String name, const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal);
    ~HandleAlignView() override;

    const std::shared_ptr<DragButton> rotateRight;
    const std::shared_ptr<DragButton> resizeLeft;
    const std::shared_ptr<DragButton> resizeRight;
    const std::shared_ptr<DragButton> resizeTop;
    const std::shared_ptr<DragButton> resizeBottom;

protected:
    // Places the handles by the view's current size.
    void PlaceHandles();
};
