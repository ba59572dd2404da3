#pragma once
// One row of the proximity list: a structure's distance from the tracked
// point, coloured by its band, and the structure's name. Hovering the row
// highlights the structure; a click selects it (its page is asked for), a
// Shift-click shows or hides it on both sides, a right click opens its
// menu. A drag that ends on the row acts as a click, as on a button.
//
// Threads: made on the render thread under DrawLock; OnUpdate on the main
// thread; events on the mouse input thread.
#include <cstdint>
#include <memory>

#include "gui/widgets/Panel.h"

class Element;
class Label;

class ProximityLink : public Panel {
public:
    static constexpr Color HoverColor{255, 255, 255, 255};
    static constexpr Color HiddenColor{128, 128, 255, 255};

    // The structure of the uid (made when the registry lacks it), none for 0.
    ProximityLink(String name, std::int32_t uid, double distance);
    ~ProximityLink() override;

    // The row, when shown and hit; its labels never on their own.
    ControlPtr GetControlAt(const MouseEventArgs& e) override;
    // The height is always the row layout's.
    void SetBounds(int top, int left, int width, int height) override;
    // The name's colour: white under the mouse or while highlighted, else
    // the structure's colour while shown, else light blue.
    void OnUpdate() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    // A click on either label: the Shift rule and the selection, without
    // the highlight.
    void OnLabelClick(const MouseEventArgs& e);

    // The distance label's colour for a distance in millimetres.
    static Color BandColor(double distance);

    Element* const element;
    std::shared_ptr<Label> labelDistance;
    std::shared_ptr<Label> labelElementInfo;

private:
    ProximityLink(String name, String structureName, std::int32_t uid, double distance);
    // With Shift held at the click: shown on either side becomes hidden on
    // both, hidden on both becomes shown on both. Otherwise the structure is
    // selected.
    void ToggleOrSelect(bool shift);
};
