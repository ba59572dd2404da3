#pragma once
// Binds a child to a parent for the length of a task (a progress form, a
// temporary form): made, it adds the child and sorts the parent's children
// by z order; destroyed, it removes the child and sorts again. Used on the
// stack, or held by a shared pointer where the task outlives a function.
#include <memory>

#include <boost/noncopyable.hpp>

class Control;

class ControlLifetime : private boost::noncopyable {
public:
    ControlLifetime(std::shared_ptr<Control> parent, std::shared_ptr<Control> child);
    ~ControlLifetime();

private:
    std::shared_ptr<Control> parent_;
    std::shared_ptr<Control> child_;
};
