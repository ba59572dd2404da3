#include "tools/pointer/ScenePointerClick.h"

#include "gui/controls/Control.h"
#include "gui/widgets/CheckBox.h"

bool TakeSceneClick(const SceneClickTool& tool, MouseEventArgs& e, const glm::dvec4& point) {
    if (e.consumed) return false;
    // A press is a plain move (type 1); only the release completes a click,
    // and a release while another button is held is not one.
    if (e.type != MouseEventType::LeftRelease) return false;
    if (tool.form.IsHidden()) return false;
    if (!tool.pickToggle.IsChecked()) return false;
    if (tool.needsLeftButton && !e.leftButton && !e.leftChanged) return false;
    const glm::dvec4 picked = point;
    if (tool.take) tool.take(picked);
    e.consumed = true;
    return true;
}
