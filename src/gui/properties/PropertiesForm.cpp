#include "gui/properties/PropertiesForm.h"

#include "gui/layouts/ListLayouts.h"
#include "gui/properties/PropertiesGrid.h"
#include "gui/scrolling/ScrollingControl.h"

PropertiesForm::PropertiesForm(String formName, int topValue, int leftValue)
    : Form(std::move(formName), topValue, leftValue, StartWidth, StartHeight, true) {
    grid = std::make_shared<PropertiesGrid>("PropertiesGrid", 0, 0, width, height);
    scroll = std::make_shared<ScrollingControl>("GridScroll", 0, 0, width, height);
    scroll->SetContent(grid);
    content = std::make_shared<VerticalLayout>();
    content->AddChild(scroll);
    // No shared pointer owns the form yet; the layout only hands the
    // scrolling control to it and keeps no pointer to it, so a non-owning
    // one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
}

PropertiesForm::~PropertiesForm() = default;

void PropertiesForm::Show(bool) {
    Relayout();
    Form::Show(true);
}

void PropertiesForm::AddProperty(String key, String value) {
    if (grid) grid->AddProperty(std::move(key), std::move(value));
    Relayout();
}
