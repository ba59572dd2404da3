#pragma once
// The pieces of the structure menus that the object click shares and the
// tests reach: the facts a menu is built from, read once when it is built,
// the builders that lay the entries out from them, and the colour form's
// binding to a structure.
#include <cstdint>
#include <memory>

#include "foundation/text/Color.h"

class Element;
class HierarchyNode;
class Menu;

// What decides the entries of a structure's menus.
struct StructureFacts {
    // uid from 5,000,000 to 9,999,999; custom (negative) uids never are.
    bool catalogue = false;
    bool mesh = false;
    // Shown on both sides.
    bool shown = false;
    // Carries a billboard picture.
    bool picture = false;
    // Its kind has the calculated-mesh bit.
    bool calculated = false;
    // Its working mesh encloses a volume above 0.
    bool volume = false;
};

// The test is done in unsigned arithmetic, so negative uids fail it.
constexpr bool IsCatalogueUid(std::int32_t uid) { return std::uint32_t(uid) - 5000000u < 5000000u; }

// The facts of a structure now; all false for null.
StructureFacts ReadStructureFacts(const Element* structure);

// The menus laid out from facts read before (MakeStructureMenu and
// MakeStructureInfoMenu read them and call these).
std::shared_ptr<Menu> BuildStructureMenu(Element* structure, HierarchyNode* row, const StructureFacts& facts);
std::shared_ptr<Menu> BuildStructureInfoMenu(HierarchyNode* row, const StructureFacts& facts);

// Opens the colour form on the structure's colour; Save gives the structure
// the chosen colour. False (and nothing done) without a colour form.
bool OpenColourFormOn(Element* structure);

// The variables the three "Change All Colors..." entries open the colour
// form on: the structure section's, the "Info Children: " section's of the
// structure menu, and the information menu's. White until an entry first
// runs; they live for the whole run, since the form edits them while shown.
Color& StructureAllColours();
Color& ChildrenAllColours();
Color& InfoChildrenAllColours();
