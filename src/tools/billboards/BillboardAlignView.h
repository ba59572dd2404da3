#pragma once
// A slice view through a billboard's plane in which the user places the
// picture by hand: a left drag moves it in the plane, a right drag or the
// wheel one template unit along the normal, a right click to the template
// point the scene shows at the world origin; five handles resize and turn
// it. The view keeps a working copy of the placement; every gesture changes
// the copy and, while the view has a billboard element, sets the whole copy
// on the element, which saves the billboard's document. The slice is drawn
// through the picture's centre. Left clicks pick nothing here.
//
// Threads: the gestures run on the mouse input thread, SetElement on the
// thread that opens the form (the OpenGL worker for an import), OnUpdate on
// the main thread. The element and the working copy are under the view's
// lock, taken before the billboard lock.
#include <array>
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>
#include <glm/mat4x4.hpp>

#include "tools/alignment/HandleAlignView.h"
#include "tools/billboards/BillboardGestures.h"

class DragButton;
class Element;

class BillboardAlignView : public HandleAlignView {
public:
    BillboardAlignView(String name, const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal);
    ~BillboardAlignView() override;

    // The element, or none, and its placement copied into the working copy
    // (none keeps the copy).
    void SetElement(Element* element);
    Element* GetElement() const;
    // The working copy.
    BillboardPlacement GetPlacement() const;
    // The plane the view looks through and how it shows it.
    void SetPlane(const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal);

    // The base view's update; then, while shown, the handles at their
    // places for the view's size.
    void OnUpdate() override;
    // Nothing: a click in this view picks no structure.
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // The picture's centre in world coordinates; (0, 0, 0, 0) without a
    // body area.
    glm::dvec4 GetFocusPoint() override;

private:
    // change(working copy) under the view's lock, then the whole copy set on
    // the element when there is one.
    template <typename Change>
    void Edit(Change change);

    mutable std::mutex lock_;
    Element* element_ = nullptr;
    BillboardPlacement working_;
    std::array<boost::signals2::scoped_connection, 10> connections_;
};
