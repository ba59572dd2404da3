#pragma once
// The frame the save and load forms share: a description over the column of
// type rows, with their buttons to the right; the rows added one by one as
// tool forms register their kinds; the form kept in the middle of the GUI.
#include <memory>
#include <vector>

#include "gui/frames/Form.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"

namespace filesform {

// The diskette of the save, append and replace buttons and the red octagon
// of cancel.
constexpr int DiskettePicture = 173;
constexpr int CancelPicture = 178;

// A button of the column: four lines wide and three high, one picture for
// both states and a caption below it.
std::shared_ptr<PictureButton> MakeButton(String name, int picture, String caption);

// Builds the form's layout: the description, a spacer, then the group of
// rows (kept at its own width) with the buttons, spaced, to its right; adds
// it to the form and lays the form out. Called by a form's constructor.
void LayOutFileForm(Form& form, const std::shared_ptr<Label>& description,
                    const std::shared_ptr<VerticalControlGroup>& group,
                    const std::vector<std::shared_ptr<PictureButton>>& buttons);

// Adds the row of one kind to the group: a check box bound to `checked`,
// a spacer and its name with the description as tooltip; then a spacer
// below it, and lays the form out again.
void AddTypeRow(Form& form, VerticalControlGroup& group, bool* checked, const String& name,
                const String& description);

}  // namespace filesform
