#pragma once
// A read-only table of name and value texts: a column of Property rows
// under a header row ("Property", "Value"). Rows are only added, or all
// removed at once by Reset; row names ("Property_" and a number) keep
// counting across resets, so no two rows of one grid share a name.
//
// Threads: rows are added from the mouse input thread and from render
// tasks, as with every control group; the count is atomic.
#include <atomic>
#include <cstdint>

#include "gui/groups/ControlGroup.h"

class PropertiesGrid : public VerticalControlGroup {
public:
    // Holds the header row only.
    PropertiesGrid(String name, int top, int left, int width, int height);
    ~PropertiesGrid() override;

    // Removes every row and adds the header again.
    void Reset();
    // Appends a row and lays the grid out.
    void AddProperty(String key, String value);

    // Rows made so far, the header rows included.
    std::int32_t GetCount() const { return count_; }

private:
    std::atomic<std::int32_t> count_{0};
};
