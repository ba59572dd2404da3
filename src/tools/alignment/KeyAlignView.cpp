/*
 * Turns mouse gestures on a slice view and its five handles into edits of the images' transform,
 * the anatomy template's transform or the view's own. A handler takes a copy of the live mode
 * flags, lets ViewGestureTarget or HandleGestureTarget pick the target, and applies the
 * KeyAlignGestures arithmetic inside the owner's edit call. The view keeps no alignment of its
 * own, so several such views work on the same transforms. When no mode applies, left drags and
 * right clicks fall through to the base view.
 */
#include "tools/alignment/KeyAlignView.h"

#include <glm/mat4x4.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/widgets/PictureButtons.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Returns a copy, so a handler decides on one consistent set of flags even if a toggle changes
// them meanwhile.
CurrentDrawSettings LiveModes() {
    return CurrentSettings.Read([](const CurrentDrawSettings& settings) { return settings; });
}

// Each edit runs in one hold of its owner's lock and the owner signals after
// it; without the owner nothing happens. The images' edit says whether a set
// was there to edit.
template <typename Change>
bool EditImages(Change change) {
    const std::shared_ptr<VolumeTexture> volumes = CurrentVolumeTexture();
    if (!volumes) return false;
    volumes->EditGlobalTransform(change);
    return true;
}

template <typename Change>
void EditTemplate(Change change) {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->EditTemplateTransform(change);
}

template <typename Change>
void EditView(Change change) {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->EditViewTransform(change);
}

}  // namespace

KeyAlignView::KeyAlignView(String viewName, const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal)
    : HandleAlignView(std::move(viewName), planeMatrix, flipped, negatedNormal) {
    // The handles hold the view only weakly through these connections: the
    // view owns them and ends the connections before it goes.
    std::size_t next = 0;
    const auto connect = [&](DragButton::EventSignal& signal, auto handler) {
        // Uses ten places: two signals of the turning handle and two for each of the four resize
        // handles. The index is not checked, so another handle or signal needs a larger
        // connections_.
        connections_[next++] = signal.connect(
            [this, handler](std::shared_ptr<DragButton> handle, MouseEventArgs& e) { (this->*handler)(handle, e); });
    };
    connect(rotateRight->rightClick, &KeyAlignView::OnRotateRightClick);
    connect(rotateRight->drag, &KeyAlignView::OnRotateDrag);
    for (const std::shared_ptr<DragButton>& handle : {resizeLeft, resizeRight, resizeTop, resizeBottom}) {
        connect(handle->rightClick, &KeyAlignView::OnResizeRightClick);
        connect(handle->drag, &KeyAlignView::OnResizeDrag);
    }
    // Hidden from the start; OnUpdate reveals them once an align mode is on.
    for (const std::shared_ptr<DragButton>& handle : {rotateRight, resizeLeft, resizeRight, resizeTop, resizeBottom})
        handle->SetHidden(true);
}

KeyAlignView::~KeyAlignView() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

// The order must match PlaneAxes: h, v, n. This class takes the result of GetSliceOrigin as the
// slice normal throughout.
PlaneAxes KeyAlignView::GetAxes() const { return {GetHorizontalAxis(), GetVerticalAxis(), GetSliceOrigin()}; }

// Changes the event itself, so it may run only once per event: a second call would turn the sign
// back.
void KeyAlignView::FlipDy(MouseEventArgs& e) const {
    if (flip) e.dy = -e.dy;
}

void KeyAlignView::OnUpdate() {
    BodyArea2DView::OnUpdate();
    if (hidden) return;
    const bool aligning = HandleGestureTarget(LiveModes()) != AlignTarget::None;
    for (const std::shared_ptr<DragButton>& handle : {rotateRight, resizeLeft, resizeRight, resizeTop, resizeBottom})
        handle->SetHidden(!aligning);
    // Repeated on each update while the handles show, so they follow a change of the view's size.
    if (aligning) PlaceHandles();
}

void KeyAlignView::OnLeftDrag(MouseEventArgs& e) {
    const AlignTarget target = ViewGestureTarget(LiveModes());
    if (target == AlignTarget::None) return BodyArea2DView::OnLeftDrag(e);
    FlipDy(e);
    const PlaneAxes axes = GetAxes();
    // With h = (1, 0, 0, 0), a zoom of 2, dx = 24 and dy = 0 the move is 24 / 12 = 2 units along
    // x. Dividing by zoom keeps the target's pace on the screen the same at every zoom.
    const glm::dvec4 move = DragMove(axes, e.dx, e.dy, zoom);
    switch (target) {
        case AlignTarget::Images:
            // Without a volume set there is nothing to move: the handler leaves at once, and the
            // event is neither marked consumed nor passed to the base view.
            if (!EditImages([&](VolumeTexture::GlobalTransform& t) { t.translation += move; })) return;
            break;
        case AlignTarget::Template:
            EditTemplate([&](BodyArea::TemplateTransform& t) { t.translation += move; });
            break;
        case AlignTarget::Pan:
            EditView([&](BodyArea::UniformTransform& t) { t.translation += move; });
            break;
        // Only Rotate can arrive here, since None has returned above. A drag of dx = 30 and dy =
        // 6, after any flip, turns the view by 36 / 18 = 2 degrees about the normal.
        default:
            EditView([&](BodyArea::UniformTransform& t) { t.rotation = DragTurn(t.rotation, axes.n, e.dx, e.dy); });
            break;
    }
    // Set before the base call, so the base view receives the drag already marked as taken.
    e.consumed = true;
    BodyArea2DView::OnLeftDrag(e);
}

void KeyAlignView::OnRightClick(MouseEventArgs& e) {
    const AlignTarget target = ViewGestureTarget(LiveModes());
    if (target == AlignTarget::None) return BodyArea2DView::OnRightClick(e);
    const glm::dvec4 n = GetSliceOrigin();
    switch (target) {
        case AlignTarget::Images:
            // Clears the shift within the slice plane and keeps the depth. With n = (0, 0, 1, 0) a
            // translation of (5, -3, 8, 1) becomes (0, 0, 8, 1).
            if (!EditImages([&](VolumeTexture::GlobalTransform& t) { t.translation = KeepDepth(t.translation, n); }))
                return;
            break;
        case AlignTarget::Template:
            EditTemplate([&](BodyArea::TemplateTransform& t) { t.translation = KeepDepth(t.translation, n); });
            break;
        case AlignTarget::Pan:
            EditView([&](BodyArea::UniformTransform& t) { t.translation = KeepDepth(t.translation, n); });
            break;
        default:
            EditView([](BodyArea::UniformTransform& t) { t.rotation = glm::dmat4(1.0); });
            break;
    }
    e.consumed = true;
}

// The base view does the work and sees the event as it came; it is marked consumed only
// afterwards, the reverse of OnLeftDrag.
void KeyAlignView::OnLeftClick(MouseEventArgs& e) {
    BodyArea2DView::OnLeftClick(e);
    e.consumed = true;
}

void KeyAlignView::OnRightDrag(MouseEventArgs& e) {
    BodyArea2DView::OnRightDrag(e);
    e.consumed = true;
}

void KeyAlignView::OnMouseWheel(MouseEventArgs& e) {
    BodyArea2DView::OnMouseWheel(e);
    e.consumed = true;
}

// Goes by the handles' target, so under pan or rotate mode nothing is reset. Both the turning
// handle's right click and the form's reset come through here.
void KeyAlignView::ResetRotation() {
    switch (HandleGestureTarget(LiveModes())) {
        case AlignTarget::Images:
            EditImages([](VolumeTexture::GlobalTransform& t) { t.rotation = glm::dmat4(1.0); });
            break;
        case AlignTarget::Template:
            EditTemplate([](BodyArea::TemplateTransform& t) { t.rotation = glm::dmat4(1.0); });
            break;
        default:
            break;
    }
}

void KeyAlignView::OnRotateDrag(const std::shared_ptr<DragButton>&, MouseEventArgs& e) {
    const glm::dvec4 n = GetSliceOrigin();
    switch (HandleGestureTarget(LiveModes())) {
        case AlignTarget::Images:
            // Each turn is multiplied onto the stored rotation, so e.dx and e.dy are taken as
            // steps, not as totals since the button went down.
            EditImages([&](VolumeTexture::GlobalTransform& t) { t.rotation = DragTurn(t.rotation, n, e.dx, e.dy); });
            break;
        case AlignTarget::Template:
            EditTemplate([&](BodyArea::TemplateTransform& t) { t.rotation = DragTurn(t.rotation, n, e.dx, e.dy); });
            break;
        default:
            break;
    }
}

void KeyAlignView::OnRotateRightClick(const std::shared_ptr<DragButton>&, MouseEventArgs&) { ResetRotation(); }

void KeyAlignView::OnResizeDrag(const std::shared_ptr<DragButton>& handle, MouseEventArgs& e) {
    const bool horizontal = handle == resizeLeft || handle == resizeRight;
    const bool grow = handle == resizeRight || handle == resizeBottom;
    const PlaneAxes axes = GetAxes();
    const glm::dvec4 axis = horizontal ? axes.h : axes.v;
    switch (HandleGestureTarget(LiveModes())) {
        case AlignTarget::Images: {
            FlipDy(e);
            // For the images a resize handle moves instead of scaling: the left and right handles
            // slide them along h only, the top and bottom ones along v only, and grow plays no
            // part.
            const glm::dvec4 move = horizontal ? DragMove(axes, e.dx, 0.0, zoom) : DragMove(axes, 0.0, e.dy, zoom);
            EditImages([&](VolumeTexture::GlobalTransform& t) { t.translation += move; });
            break;
        }
        case AlignTarget::Template: {
            const double amount = horizontal ? e.dx : e.dy;
            // Dragging outward enlarges on either side: with an axis along x and a scale of 1, dx
            // = 30 on the right handle gives 1 + 0.1, and dx = -30 on the left handle gives 1 -
            // (-0.1), both 1.1.
            EditTemplate([&](BodyArea::TemplateTransform& t) { t.scale = ResizeScale(t.scale, axis, amount, grow); });
            break;
        }
        default:
            break;
    }
}

void KeyAlignView::OnResizeRightClick(const std::shared_ptr<DragButton>& handle, MouseEventArgs&) {
    const PlaneAxes axes = GetAxes();
    const glm::dvec4 axis = handle == resizeLeft || handle == resizeRight ? axes.h : axes.v;
    // With the axis (1, 0, 0, 0) a scale of (2, 3, 4, 1) becomes (1, 3, 4, 1): only the handle's
    // own direction goes back to 1.
    EditTemplate([&](BodyArea::TemplateTransform& t) { t.scale = ResetScaleAlong(t.scale, axis); });
}
