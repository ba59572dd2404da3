#pragma once
// Reading a popup menu in tests: the texts of its entries in order, and
// choosing an entry, which runs its action as a click on it does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/Menu.h"

namespace documenttest {

inline std::vector<std::string> EntriesOf(const std::shared_ptr<Menu>& menu) {
    std::vector<std::string> texts;
    if (!menu) return texts;
    for (const Control::ControlPtr& item : menu->items->CopyChildren()) texts.push_back(item->GetText());
    return texts;
}

// Fails when the menu has no such entry or the entry is a heading.
inline void Choose(const std::shared_ptr<Menu>& menu, const std::string& text) {
    ASSERT_TRUE(menu);
    for (const Control::ControlPtr& item : menu->items->CopyChildren()) {
        if (item->GetText() != text) continue;
        const auto entry = std::dynamic_pointer_cast<MenuItem>(item);
        ASSERT_TRUE(entry && entry->action) << text << " is an action";
        entry->action();
        return;
    }
    FAIL() << "no entry " << text;
}

}  // namespace documenttest
