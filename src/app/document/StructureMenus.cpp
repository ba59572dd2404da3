// The popup menus of a structure: the structure menu for one whose mesh is
// in the scene, the information menu for a hierarchy row whose structure
// has none. The entries are decided when the menu is built; the actions run
// on the mouse input thread when an entry is clicked, and post longer work
// elsewhere (the STL dialogs and the QUV tool go to the OpenGL worker).
#include "app/document/StructureMenus.h"

#include "anatomy/reference/HierarchyNode.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "gui/colour/ColorForm.h"
#include "gui/widgets/ColorVariable.h"
#include "gui/widgets/Menu.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

const Color White(255, 255, 255, 255);

void ShowBothSides(Element* structure, bool show) {
    Element::SetVisible(structure, {.left = show, .right = show, .emit = true});
}

void SelectStructure(const Element* structure) {
    if (const std::shared_ptr<GLDocument> document = GetDocument()) document->SetSelectedElement(structure->GetUid());
}

// The slices move first, then the structure is shown. Without a DataSynk the jump is skipped but
// the structure is still turned on.
void FindSlice(Element* structure) {
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->GoToElement(structure->GetUid());
    ShowBothSides(structure, true);
}

// The variable starts at the colour of the row's structure (white for none
// or uid 0); Save colours the row's structure and every one below it.
void ChangeAllColours(HierarchyNode* row, Color& variable) {
    // The row must not be null; both entries that lead here are added only after HasChildren has
    // accepted it.
    const Element* own = row->element;
    // The start colour is stored before the form opens on the variable. The save callback keeps
    // the bare row pointer, so the row must outlive the open form.
    StoreColor(&variable, own && own->GetUid() != 0 ? own->GetColor() : White);
    if (const std::shared_ptr<ColorForm> form = TheColorForm)
        form->Open(&variable, [row](Color colour) { row->SetColorRecursive(colour); });
}

// Calls the hook when its owner has filled it.
template <auto Member, class... Arguments>
void CallHook(Arguments... arguments) {
    // Member is a pointer to a field of DocumentHooks, fixed at compile time. The hook is copied
    // first, so the one tested is the one called.
    if (const auto hook = GetDocumentHooks().*Member) hook(arguments...);
}

// Touches only the tools of the current body area; without one there is nothing to do.
void DropFromBodyAreaTools(Element* structure) {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
        ElementGroup::RemoveElement(&area->GetBodyAreaTools(), structure);
}

// The last step of both removals: the structure leaves the scene's mesh list
// and its picture's texture is freed; the structure itself stays.
void ForgetMeshAndPicture(Element* structure) {
    Element::DetachObject(structure);
    Element::ReleaseBillboardImage(structure);
}

// Hides the structure first, then deals with the alignment form, then takes the structure off the
// tools list, and drops mesh and picture last.
void RemovePicture(Element* structure) {
    ShowBothSides(structure, false);
    if (const Control::ControlPtr form = TheBillboardAlignForm.Get()) {
        // The hook is given null in place of a structure before the form is hidden; with no form,
        // both steps are skipped.
        CallHook<&DocumentHooks::openBillboardForElement>(static_cast<Element*>(nullptr));
        form->Hide();
    }
    DropFromBodyAreaTools(structure);
    ForgetMeshAndPicture(structure);
}

// Unlike RemovePicture, this also takes the structure out of the element group of each loaded
// volume. A missing DataSynk or volume texture skips only that step; hiding, the tools list and
// the final release still happen.
void RemoveMesh(Element* structure) {
    ShowBothSides(structure, false);
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        if (const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture())
            for (const VolumeTexture::VolumePointer& volume : volumes->GetVolumes())
                if (volume) ElementGroup::RemoveElement(&volume->GetElementGroup(), structure);
    DropFromBodyAreaTools(structure);
    ForgetMeshAndPicture(structure);
}

// An item with empty text serves as the separator.
void AddSeparator(Menu& menu) { menu.AddItem(""); }

// The colour variable is captured by reference and used when the entry is clicked, after this call
// has returned. Pass only a variable that outlives the menu, such as the function-local statics
// below.
void AddChildrenSection(Menu& menu, HierarchyNode* row, Color& allColours) {
    menu.AddItem("Info Children: ");
    menu.AddItem("\tTurn All Structures On", [row] { row->SetVisibleRecursive(true, true, true, true, true); });
    // On and Off differ only in the third and fourth arguments.
    menu.AddItem("\tTurn All Structures Off", [row] { row->SetVisibleRecursive(true, true, false, false, true); });
    menu.AddItem("\tChange All Colors...", [row, &allColours] { ChangeAllColours(row, allColours); });
    AddSeparator(menu);
}

// The actions hold the bare structure pointer, so the structure must live as long as the menu can
// be clicked. The same holds for the other sections that capture one.
void AddPictureSection(Menu& menu, Element* structure) {
    menu.AddItem("Image Import: ");
    menu.AddItem("\tAlign 3D Image...", [structure] { CallHook<&DocumentHooks::openBillboardForElement>(structure); });
    menu.AddItem("\tRemove 3D Image", [structure] { RemovePicture(structure); });
    AddSeparator(menu);
}

// The caller supplies the save entry's text because the two menus word it differently: the
// structure menu's ends in dots, the information menu's does not.
void AddCalculatedSection(Menu& menu, Element* structure, const char* saveText) {
    menu.AddItem("Calculated Mesh: ");
    menu.AddItem(saveText, [structure] { GLDocument::SaveStructureSTL(structure); });
    menu.AddItem("\tSave STL File With Models...", [structure] { GLDocument::SaveStructureWithModelsSTL(structure); });
    menu.AddItem("\tRemove Mesh", [structure] { RemoveMesh(structure); });
    AddSeparator(menu);
}

// Target is an Element in the structure menu and a HierarchyNode in the information menu; its type
// settles which search call is compiled in.
template <class Target>
void AddSearchSection(Menu& menu, Target* target) {
    menu.AddItem("Website Searches: ");
    menu.AddItem("\tPubMed...", [target] { GLDocument::SearchLiterature(target); });
    menu.AddItem("\tGoogle...", [target] { GLDocument::SearchWeb(target); });
}

// A null row counts as having no children, so callers need no test of their own.
bool HasChildren(const HierarchyNode* row) { return row && row->hasChildren; }

// Billboard entries appear only while the alignment form exists.
bool OffersPicture(const StructureFacts& facts) { return facts.picture && TheBillboardAlignForm.Get(); }

}  // namespace

Color& StructureAllColours() {
    static Color colour = White;
    return colour;
}

Color& ChildrenAllColours() {
    static Color colour = White;
    return colour;
}

Color& InfoChildrenAllColours() {
    static Color colour = White;
    return colour;
}

StructureFacts ReadStructureFacts(const Element* structure) {
    if (!structure) return {};
    // For the catalogue test, uid 5,000,000 gives 0 and passes, 9,999,999 gives 4,999,999 and
    // passes, and 10,000,000 gives 5,000,000 and fails. Uid 4,999,999 wraps round to 4,294,967,295
    // and fails too.
    return {.catalogue = IsCatalogueUid(structure->GetUid()),
            .mesh = structure->GetObject() != nullptr,
            .shown = structure->shownLeft && structure->shownRight,
            .picture = !structure->GetBillboard().image.empty(),
            .calculated = HasElementKind(structure->GetKind(), Element::KindCalculated) != 0,
            .volume = structure->GetVolume() > 0};
}

bool OpenColourFormOn(Element* structure) {
    const std::shared_ptr<ColorForm> form = TheColorForm;
    if (!form) return false;
    // The form edits the structure's colour itself, so the scene follows
    // every pick; the close box puts the old colour back.
    form->Open(structure->ColorField(), [structure](Color colour) { structure->SetColor(colour); });
    return true;
}

// Lays the sections out in a fixed order, each added only when its facts allow; the website
// searches are there for every structure. A null row merely leaves out the entries about children.
std::shared_ptr<Menu> BuildStructureMenu(Element* s, HierarchyNode* row, const StructureFacts& facts) {
    if (!s) return nullptr;
    auto menu = std::make_shared<Menu>();
    if (facts.mesh || facts.catalogue) menu->AddItem("Structure Information: ");
    if (facts.catalogue) menu->AddItem("\tText...", [s] { SelectStructure(s); });
    if (facts.mesh) {
        // Decided once, so the label and the click agree even if the visibility changes while the
        // menu is open. A structure shown on the left only has shown false: the entry reads "Turn
        // Structure On", and the click shows both sides.
        const bool show = !facts.shown;
        menu->AddItem(show ? "\tTurn Structure On" : "\tTurn Structure Off", [s, show] { ShowBothSides(s, show); });
        if (facts.catalogue) menu->AddItem("\tFind Slice", [s] { FindSlice(s); });
        menu->AddItem("\tChange Color...", [s] { OpenColourFormOn(s); });
        if (HasChildren(row))
            menu->AddItem("\tChange All Colors...", [row] { ChangeAllColours(row, StructureAllColours()); });
    }
    // Must repeat the heading's condition, or a separator would stand with no section above it.
    if (facts.mesh || facts.catalogue) AddSeparator(*menu);
    if (HasChildren(row)) AddChildrenSection(*menu, row, ChildrenAllColours());
    if (OffersPicture(facts)) AddPictureSection(*menu, s);
    if (facts.calculated) AddCalculatedSection(*menu, s, "\tSave STL File...");
    AddSearchSection(*menu, s);
    if (facts.mesh) {
        AddSeparator(*menu);
        menu->AddItem("Interaction: ");
        menu->AddItem("\tQUV Tool From Structure...", [s] { CallHook<&DocumentHooks::customQUVTool>(s); });
        // The volume entries need both a mesh and an enclosed volume above 0, since this test sits
        // inside the mesh branch.
        if (facts.volume) {
            menu->AddItem("\tCalculate Volume...", [s] {
                if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->ShowElementVolume(s);
            });
            menu->AddItem("\tStencil From Structure...", [s] {
                if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->MakeStencilVolume(s);
            });
        }
    }
    return menu;
}

// Works from the row, whose structure may be null. Such a row still gets its children section, if
// it has children, and the searches, which take the row itself.
std::shared_ptr<Menu> BuildStructureInfoMenu(HierarchyNode* row, const StructureFacts& facts) {
    if (!row) return nullptr;
    Element* s = row->element;
    auto menu = std::make_shared<Menu>();
    // The facts come from the caller, so the structure is tested beside them before any action
    // captures it.
    if (s && facts.catalogue) {
        menu->AddItem("Structure Information: ");
        menu->AddItem("\tText...", [s] { SelectStructure(s); });
        AddSeparator(*menu);
    }
    if (HasChildren(row)) AddChildrenSection(*menu, row, InfoChildrenAllColours());
    if (s && OffersPicture(facts)) AddPictureSection(*menu, s);
    if (s && facts.calculated) AddCalculatedSection(*menu, s, "\tSave STL File");
    AddSearchSection(*menu, row);
    return menu;
}

std::shared_ptr<Menu> GLDocument::MakeStructureMenu(Element* structure, HierarchyNode* row) {
    return BuildStructureMenu(structure, row, ReadStructureFacts(structure));
}

std::shared_ptr<Menu> GLDocument::MakeStructureInfoMenu(HierarchyNode* row) {
    return BuildStructureInfoMenu(row, ReadStructureFacts(row ? row->element : nullptr));
}

// A mesh on the row's structure selects the structure menu; otherwise the information menu is
// built. A null row falls through to the second call and yields a null menu.
std::shared_ptr<Menu> GLDocument::MakeElementMenu(HierarchyNode* row) {
    if (row && row->element && row->element->GetObject()) return MakeStructureMenu(row->element, row);
    return MakeStructureInfoMenu(row);
}
