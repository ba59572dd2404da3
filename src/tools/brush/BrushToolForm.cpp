/*
 * Gives the brush tools their common form: rows stacked in one column that fills the form, and the
 * test and conversion a tool applies to a scene pointer event.
 */
#include "tools/brush/BrushToolForm.h"

#include <glm/vec3.hpp>

#include "anatomy/scene/BodyArea.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/ToggleButtons.h"

BrushToolForm::BrushToolForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {}

BrushToolForm::~BrushToolForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

std::shared_ptr<HorizontalLayout> BrushToolForm::Row(std::initializer_list<std::shared_ptr<Control>> controls) {
    const auto layout = std::make_shared<HorizontalLayout>();
    for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
    return layout;
}

void BrushToolForm::SetColumn(const std::shared_ptr<VerticalLayout>& column) {
    content = column;
    // No shared pointer owns the form yet while it is built; the layout only
    // hands its controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // The bounds are the form's own, unchanged; setting them again places the new content, so this
    // comes after content is assigned.
    SetBounds(top, left, width, height);
}

bool BrushToolForm::TakesPointer(const MouseEventArgs& e, PictureToggleButton& onOff) {
    return !e.consumed && !IsHidden() && onOff.IsChecked();
}

// The conversion's w is dropped without a division and replaced: (10, 20, 30, w) becomes (10, 20,
// 30, 1).
glm::dvec4 BrushToolForm::TemplatePointOf(const BodyArea& area, const glm::dvec4& world) {
    return glm::dvec4(glm::dvec3(area.WorldToTemplate(world)), 1.0);
}
