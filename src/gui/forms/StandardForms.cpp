// The standard forms the root makes at start-up, in their order; each form
// class joins this list as it is written. This lives with the forms rather
// than with the root because the forms are built on the root.
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/HeadControl.h"

void HeadControl::Initialize() {
    const int guiWidth = GL::ScaledCellWidth, guiHeight = GL::ScaledCellHeight;
    // Made hidden; the first Show brings it up.
    const auto messageBox =
        std::make_shared<MessageBoxForm>("MessageBox", guiHeight / 4, guiWidth / 4, guiWidth / 2, guiHeight / 2);
    // A second start-up replaces the box; the old one leaves the tree.
    if (TheMessageBoxForm) RemoveChild(TheMessageBoxForm);
    AddChild(messageBox);
    TheMessageBoxForm = messageBox;
}
