#pragma once
// The document's structure operations that the tool forms call without
// knowing the document: selecting a structure (its information page is
// asked for and the selection announced) and building its context menu.
// The document fills them when it makes its forms; before that, and in
// programs without a document, both are empty and the forms do without.
#include <cstdint>
#include <functional>
#include <memory>

class Element;
class Menu;

struct StructureHooks {
    // GLDocument::SetSelectedElement. Any thread.
    std::function<void(std::int32_t uid)> setSelectedElement;
    // GLDocument::MakeStructureMenu for a structure; empty when none is made.
    std::function<std::shared_ptr<Menu>(Element* structure)> makeStructureMenu;
};

// Any thread; a copy of the hooks.
StructureHooks GetStructureHooks();
// Replaces the hooks; the document, and tests, set them.
void SetStructureHooks(StructureHooks hooks);
