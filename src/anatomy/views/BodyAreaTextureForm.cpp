#include "anatomy/views/BodyAreaTextureForm.h"

#include <utility>

#include "gui/layouts/SingleChildLayouts.h"

BodyAreaTextureForm::BodyAreaTextureForm(String formName, int topValue, int leftValue, int widthValue,
                                         int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      view(MakeBodyArea3DView("TextureControl", 0, 0, 0, 0, "BodyArea")) {
    SetTitle("3D View");
    content = std::make_shared<StretchFullLayout>(view);
    // No shared pointer owns the form yet; the layout only hands its child
    // to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
}
