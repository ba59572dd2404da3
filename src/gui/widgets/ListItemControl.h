#pragma once
// One row of a list of choices: a label that keeps a tag (the uid or key of
// what the row stands for, as text) and is drawn in the highlight colour
// for good when it is the selected row. A layout places and widens the row
// but never changes its height, so a list of rows stays one line each
// however tall its column. A click fires the label's click signal with the
// row itself.
//
// Threads: as Label; the tag never changes after construction.
#include "gui/widgets/Label.h"

class ListItemControl : public Label {
public:
    // At (0, 0), as wide as its text; selected rows take the highlight
    // colour (128, 128, 255) as their text colour.
    ListItemControl(String name, String text, String tag, bool selected);
    ~ListItemControl() override;

    // Top, left and width as given; the row's own height stays.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;

    const String& GetTag() const { return tag_; }

private:
    const String tag_;
};
