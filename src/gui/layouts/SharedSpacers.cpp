/*
 * Hands out further owners of the shared spacers, never new ones.
 */
#include "gui/layouts/SharedSpacers.h"

std::shared_ptr<Control> GetDoubleSpacer() { return DoubleSpacer; }

std::shared_ptr<Control> GetTinySpacer() { return TinySpacer; }
