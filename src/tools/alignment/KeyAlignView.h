#pragma once
// A slice view in which the user aligns the scans with the anatomy by hand:
// drags and right clicks edit the images (the volume set's global
// transform), the anatomy (the body area's template transform) or the view
// (its translation or rotation), as the live mode flags choose; five drag
// handles rotate the target or resize the template. The view keeps no
// alignment of its own: every gesture edits its target in one hold of the
// owner's lock, so several views and other threads edit the same transforms
// without losing a change, and the owner's signal has the scene controller
// save the alignment.
//
// Threads: the handlers run on the mouse input thread; OnUpdate on the main
// thread. The mode flags are read through the live record.
#include <array>
#include <memory>

#include <boost/signals2/connection.hpp>
#include <glm/mat4x4.hpp>

#include "tools/alignment/HandleAlignView.h"
#include "tools/alignment/KeyAlignGestures.h"

class DragButton;

class KeyAlignView : public HandleAlignView {
public:
    KeyAlignView(String name, const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal);
    ~KeyAlignView() override;

    // The base view's update; then, while shown, the handles shown and
    // placed with an align mode on, hidden without.
    void OnUpdate() override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;

    // The rotation of the images (AlignTextureMode) or of the template
    // (AlignMode) back to identity; nothing without either mode.
    void ResetRotation();

    // h, v and n of the plane, n negated with the negated-normal flag.
    PlaneAxes GetAxes() const;

private:
    void OnRotateDrag(const std::shared_ptr<DragButton>& handle, MouseEventArgs& e);
    void OnRotateRightClick(const std::shared_ptr<DragButton>& handle, MouseEventArgs& e);
    void OnResizeDrag(const std::shared_ptr<DragButton>& handle, MouseEventArgs& e);
    void OnResizeRightClick(const std::shared_ptr<DragButton>& handle, MouseEventArgs& e);
    // Negates the event's dy in a flipped view.
    void FlipDy(MouseEventArgs& e) const;

    std::array<boost::signals2::scoped_connection, 10> connections_;
};
