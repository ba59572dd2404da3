// The standard forms the root makes at start-up, in their order: the message
// box, which this component owns, and the forms that components above it
// register with the root. This lives with the forms rather than with the root
// because the forms are built on the root.
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/HeadControl.h"

namespace {

// The message box's row among the standard forms.
constexpr int MessageBoxPlace = 5;

}  // namespace

void HeadControl::Initialize() {
    const int guiWidth = GL::ScaledCellWidth, guiHeight = GL::ScaledCellHeight;
    std::map<int, StandardFormMaker> makers = RegisteredStandardForms();
    makers[MessageBoxPlace] = [this](int width, int height) -> ControlPtr {
        // Made hidden; the first Show brings it up.
        const auto messageBox =
            std::make_shared<MessageBoxForm>("MessageBox", height / 4, width / 4, width / 2, height / 2);
        // A second start-up replaces the box; the old one leaves the tree.
        if (TheMessageBoxForm) RemoveChild(TheMessageBoxForm);
        TheMessageBoxForm = messageBox;
        return messageBox;
    };
    for (const auto& [place, make] : makers) {
        if (const ControlPtr form = make(guiWidth, guiHeight)) AddChild(form);
    }
}
