#pragma once
// A horizontal rule: a white line two pixels wide across the control at
// half its height, drawn with the GUI's alpha. It separates rows of pages
// and lists and takes no part in mouse handling: no point ever hits it, so
// the row under it never loses an event to it.
#include "gui/controls/Control.h"

class HR : public Control {
public:
    HR(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~HR() override;

    // Takes the offered place and width; the height stays the rule's own, so
    // a column that offers what its rows above left keeps the rule's
    // thickness.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    bool HitTest(const MouseEventArgs& e) override;
    void OnDraw() override;
};
