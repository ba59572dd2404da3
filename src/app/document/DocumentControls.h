#pragma once
// Finding a form's control by its name.
#include <memory>

#include "foundation/text/String.h"

class Control;

// The first control named `name` below `root` (depth first, front child
// first), or empty. Any thread: the children are copied under their lock.
std::shared_ptr<Control> FindNamedControl(const std::shared_ptr<Control>& root, const String& name);
