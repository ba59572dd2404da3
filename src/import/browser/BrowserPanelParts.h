#pragma once
// What the browser's folder panels ("Disc" of patients, "Image" of
// pictures) are made of alike: the hidden progress form of a folder scan,
// their two picture buttons, and the column of a prompt label with the
// buttons at its right above the scrolling list.
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "gui/controls/Control.h"

class AutoLayout;
class ControlLifetime;
class PictureButton;
class ProgressBarForm;

// "FileProgressBarForm", centred a little left of the window's middle and
// hidden; the lifetime keeps it a child of the document's root (none
// without a document).
std::shared_ptr<ProgressBarForm> MakeFileProgressForm(std::unique_ptr<ControlLifetime>& lifetime);

// Four default lines wide and three high, the picture for both states.
std::shared_ptr<PictureButton> MakePanelButton(String name, int picture, String caption);

// The label on the left, the buttons right-aligned beside it (the default
// spacer between each two), the default spacer, then the list filling the
// rest.
std::shared_ptr<AutoLayout> MakeHeadedListLayout(const Control::ControlPtr& label,
                                                 const std::vector<Control::ControlPtr>& buttons,
                                                 const Control::ControlPtr& list);
std::shared_ptr<AutoLayout> MakeHeadedListLayout(const Control::ControlPtr& label, const Control::ControlPtr& first,
                                                 const Control::ControlPtr& second, const Control::ControlPtr& list);

// The panel, the browser of PatientBrowserSlot and the panel again, under
// DrawLock: a list that grew or shrank on any thread is laid out whole.
void RelayoutPanelAndBrowser(Control& panel);
