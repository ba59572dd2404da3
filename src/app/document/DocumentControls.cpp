/*
 * Searches a control tree by recursion, testing each child before its subtree.
 */
#include "app/document/DocumentControls.h"

#include "gui/controls/Control.h"

std::shared_ptr<Control> FindNamedControl(const std::shared_ptr<Control>& root, const String& name) {
    if (!root) return nullptr;
    for (const Control::ControlPtr& child : root->CopyChildren()) {
        if (child->name == name) return child;
        // A match deep under an earlier child wins over a later sibling.
        if (Control::ControlPtr found = FindNamedControl(child, name)) return found;
    }
    return nullptr;
}
