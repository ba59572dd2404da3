#pragma once
// One-step makers of the labels and colour swatches that forms place by
// hand: each builds the control inside its shared allocation.
#include <cstdint>
#include <memory>

#include "foundation/text/DefaultColor.h"
#include "foundation/text/String.h"

class ColorExample;
class Label;

// A label; alignment Label::AlignLeft, AlignCentre or AlignRight. A width of
// 0 takes the text's width.
std::shared_ptr<Label> EmplaceLabel(String name, int top, int left, int width, String text,
                                    std::int32_t alignment);
// A swatch showing the colour, without tooltip.
std::shared_ptr<ColorExample> EmplaceColorExample(String name, int top, int left, int width, int height,
                                                  Color colour);
// The swatch "CurrentColor" showing DefaultColor, where a tool's next
// strokes take their colour from.
std::shared_ptr<ColorExample> MakeCurrentColorSwatch(int top, int left, int width, int height);
