#pragma once
// A resizable form that shows a property grid in a scrolling area; callers
// add name and value pairs. Every edge resizes it.
#include <memory>

#include "gui/frames/Form.h"

class PropertiesGrid;
class ScrollingControl;

class PropertiesForm : public Form {
public:
    static constexpr int StartWidth = 400;
    static constexpr int StartHeight = 750;

    // Hidden, with a close box; the grid holds the header row only.
    PropertiesForm(String name, int topValue, int leftValue);
    ~PropertiesForm() override;

    // Lays the form out, then shows it in front, whatever the argument.
    void Show(bool bringToFront) override;

    // Appends a row to the grid and lays the form out.
    void AddProperty(String key, String value);

    std::shared_ptr<PropertiesGrid> grid;
    std::shared_ptr<ScrollingControl> scroll;
};
