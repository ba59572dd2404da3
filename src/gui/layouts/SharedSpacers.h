#pragma once
// The process-wide spacers for the common gaps, shared by every layout that
// uses them. They are inline variables so that they exist before the entry
// point and before any global of a file that includes this header: such a
// global may already build a layout with them.
#include <memory>

#include "gui/controls/Control.h"
#include "gui/layouts/Spacer.h"

inline const std::shared_ptr<Control> NullSpacer = std::make_shared<Spacer<0, 0>>("NullSpacer");
inline const std::shared_ptr<Control> SingleSpacer = std::make_shared<Spacer<1, 1>>("SingleSpacer");
inline const std::shared_ptr<Control> TinySpacer = std::make_shared<Spacer<2, 2>>("TinySpacer");
inline const std::shared_ptr<Control> DefaultSpacer = std::make_shared<Spacer<4, 4>>("DefaultSpacer");
inline const std::shared_ptr<Control> DoubleSpacer = std::make_shared<Spacer<8, 8>>("DoubleSpacer");
inline const std::shared_ptr<Control> QuadSpacer = std::make_shared<Spacer<16, 16>>("QuadSpacer");

// Another owner of "DoubleSpacer", the gap most forms add.
std::shared_ptr<Control> GetDoubleSpacer();
// Another owner of "TinySpacer": every layout that asks adds this one.
std::shared_ptr<Control> GetTinySpacer();
