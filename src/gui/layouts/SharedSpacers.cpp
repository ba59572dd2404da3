#include "gui/layouts/SharedSpacers.h"

std::shared_ptr<Control> GetDoubleSpacer() { return DoubleSpacer; }
