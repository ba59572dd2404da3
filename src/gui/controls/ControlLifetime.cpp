/*
 * Adds and removes the child while holding ChildListLock across both the change and the sort, so
 * no list copied under that lock shows the new child out of z order.
 */
#include "gui/controls/ControlLifetime.h"

#include "gui/controls/Control.h"

ControlLifetime::ControlLifetime(std::shared_ptr<Control> parent, std::shared_ptr<Control> child)
    : parent_(std::move(parent)), child_(std::move(child)) {
    // With either pointer empty nothing is added, and the destructor's same test skips the
    // removal.
    if (!parent_ || !child_) return;
    std::lock_guard lock(ChildListLock);
    parent_->AddChild(child_);
    parent_->SortChildren(Control::CompareZOrder);
}

ControlLifetime::~ControlLifetime() {
    if (!parent_ || !child_) return;
    {
        std::lock_guard lock(ChildListLock);
        parent_->RemoveChild(child_);
        parent_->SortChildren(Control::CompareZOrder);
    }
    // Released after the lock: the child may be the last of its subtree.
    child_.reset();
    parent_.reset();
}
