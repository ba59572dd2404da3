/*
 * Builds the rows of the table; the constructor fills the grid through Reset, so new and emptied
 * grids get the same header.
 */
#include "gui/properties/PropertiesGrid.h"

#include <memory>

#include "gui/properties/Property.h"

PropertiesGrid::PropertiesGrid(String gridName, int topValue, int leftValue, int widthValue, int heightValue)
    : VerticalControlGroup(std::move(gridName), topValue, leftValue, widthValue, heightValue, true) {
    Reset();
}

PropertiesGrid::~PropertiesGrid() = default;

void PropertiesGrid::Reset() {
    ClearChildren();
    AddProperty("Property", "Value");
}

void PropertiesGrid::AddProperty(String key, String value) {
    // The header uses up a number too: it is "Property_0" in a new grid, and the next row is
    // "Property_1".
    AddItemDirect(std::make_shared<Property>("Property_" + String(int(count_++)), std::move(key), std::move(value)));
}
