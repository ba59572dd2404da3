/*
 * Each maker moves its by-value strings into a control built with make_shared and hands the caller
 * the owning pointer. The current-colour swatch goes through the general swatch maker rather than
 * building its own.
 */
#include "gui/widgets/EmplacedControls.h"

#include <utility>

#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"

std::shared_ptr<Label> EmplaceLabel(String name, int top, int left, int width, String text,
                                    std::int32_t alignment) {
    return std::make_shared<Label>(std::move(name), top, left, width, std::move(text), alignment);
}

std::shared_ptr<ColorExample> EmplaceColorExample(String name, int top, int left, int width, int height,
                                                  Color colour) {
    return std::make_shared<ColorExample>(std::move(name), top, left, width, height, colour, String());
}

std::shared_ptr<ColorExample> MakeCurrentColorSwatch(int top, int left, int width, int height) {
    // The colour parameter is taken by value, so DefaultColor is read once, at this call.
    return EmplaceColorExample("CurrentColor", top, left, width, height, DefaultColor);
}
