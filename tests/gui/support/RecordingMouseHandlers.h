#pragma once
// The eight mouse handlers of a control, each handing its name and event to
// the recorder's Record instead of handling it.
#include "gui/controls/Control.h"

namespace guitest {

template <typename Base>
class RecordingMouseHandlers : public Base {
public:
    void OnMouseMove(MouseEventArgs& e) override { Record("Move", e); }
    void OnLeftClick(MouseEventArgs& e) override { Record("LeftClick", e); }
    void OnRightClick(MouseEventArgs& e) override { Record("RightClick", e); }
    void OnMiddleClick(MouseEventArgs& e) override { Record("MiddleClick", e); }
    void OnLeftDrag(MouseEventArgs& e) override { Record("LeftDrag", e); }
    void OnRightDrag(MouseEventArgs& e) override { Record("RightDrag", e); }
    void OnMiddleDrag(MouseEventArgs& e) override { Record("MiddleDrag", e); }
    void OnMouseWheel(MouseEventArgs& e) override { Record("Wheel", e); }

protected:
    virtual void Record(const char* handler, MouseEventArgs& e) = 0;
};

}  // namespace guitest
