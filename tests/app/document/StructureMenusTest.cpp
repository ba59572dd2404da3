// The structure menus: which entries a structure or a hierarchy row gets,
// in which order, and what the entries do when chosen. Menus are built
// directly and their actions run as a click on the entry runs them.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "app/document/DocumentHooks.h"
#include "app/document/DocumentSceneFixture.h"
#include "app/document/MenuEntries.h"
#include "app/document/StructureMenus.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gui/colour/ColorForm.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/ColorVariable.h"
#include "gui/widgets/Menu.h"
#include "support/LogCapture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/ElementSignals.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Entries = std::vector<std::string>;
using documenttest::Choose;
using documenttest::DocumentScene;
using documenttest::EntriesOf;

// The match is exact, leading tab included: headings are written without one and entries with one,
// so "Image Import: " finds the heading and "\tText..." the entry, while "Text..." would find
// nothing.
bool Has(const Entries& entries, const std::string& text) {
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

// The default box measures 10 by 10 by 10, so it encloses a volume and its structure qualifies for
// the volume and stencil entries. Passing corners with equal z gives the flat box that doesn't.
ComplexObject::Pointer BoxMesh(const glm::dvec3& lo = {0, 0, 0}, const glm::dvec3& hi = {10, 10, 10}) {
    return std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
}

// Returns the structure it was given, so a call can wrap FindOrCreate or CreateCustom in one
// expression. The default mesh is built anew on each call, so no two structures share one. The
// kind decides whether the menu has the "Calculated Mesh: " section.
Element* WithMesh(Element* structure, std::uint8_t kind = Element::KindReference,
                  const ComplexObject::Pointer& mesh = BoxMesh()) {
    Element::AttachObject(structure, mesh, kind);
    return structure;
}

// A picture registered with the texture manager, given to the structure as
// its billboard; its name.
String WithPicture(Element* structure) {
    // The texture manager is one instance for the whole process, so the counter runs across tests
    // and gives each picture a name of its own: "Structure menu picture 1", then 2, and so on.
    static int pictures = 0;
    const String name("Structure menu picture " + std::to_string(++pictures));
    EXPECT_EQ(TextureManager::Instance().Allocate(name, 2), TextureResult::Done);
    // Two by two texels of four bytes each make the 16 bytes that Upload2D is told to read as
    // GL_RGBA.
    const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    EXPECT_EQ(TextureManager::Instance().Get(name)->Upload2D(texels, 4, 2, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8,
                                                             GL_NEAREST, GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // The structure receives only the name; the texture itself stays with the manager. That is why
    // a test can later find the texture gone and the name still set.
    Element::SetBillboardImage(structure, name);
    return name;
}

// Whether the texture manager still holds a texture of that name.
bool TextureExists(const String& name) { return TextureManager::Instance().Get(name)->GetId() != 0; }

// A row of the structure with one child row, so it has children.
struct RowWithChild {
    // The child's structure gets a uid far from the row's: row 80 leads to structure 9000080,
    // while the child row itself is 81. Tests that build several rows pass different uids to keep
    // these apart.
    explicit RowWithChild(Element* structure, std::int32_t uid = 70) : row(uid, 1, 0, 0, "Upper Row") {
        row.element = structure;
        child.element = Element::FindOrCreate(uid + 9000000);
        child.parentUid = uid;
        child.uid = uid + 1;
        // The row is handed the address of a member of this same object. Keep a RowWithChild in
        // place while menus use it; a copy would not have its row linked to its own child.
        EXPECT_TRUE(row.AttachChild(&child));
    }
    HierarchyNode row;
    HierarchyNode child;
};

// The hooks and the form pointers are global, so whatever a test puts there would reach the next
// test. TearDown empties them before the base fixture takes the scene down.
class StructureMenus : public DocumentScene {
protected:
    void TearDown() override {
        // Tests fill the hooks with lambdas that capture their local vectors by reference. Those
        // locals are gone once the test body ends, so the whole set is replaced by empty hooks.
        ChangeDocumentHooks([](DocumentHooks& hooks) { hooks = DocumentHooks(); });
        TheBillboardAlignForm.Set(nullptr);
        // The colour form may still point at a structure's own colour field, as it does after
        // "Change Color...", so it is let go before the base teardown runs.
        TheColorForm.reset();
        TheMessageBoxForm.reset();
        DocumentScene::TearDown();
    }
};

// The search entries occur in every menu of the table below, with or without a mesh, so they are
// written once.
const Entries kSearches{"Website Searches: ", "\tPubMed...", "\tGoogle..."};

// Appends the lists in the order given. The result is compared as a whole, so a wrong order or an
// extra entry fails as surely as an absent one.
Entries Join(std::initializer_list<Entries> parts) {
    Entries all;
    for (const Entries& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The menu is held as a function and not as a finished menu, so it is built inside the loop, where
// the trace already names the case. The functions capture the test's locals by reference and must
// not outlive them.
struct MenuCase {
    const char* name;
    std::function<std::shared_ptr<Menu>()> build;
    Entries expected;
};

}  // namespace

TEST_F(StructureMenus, EachKindOfStructureGetsItsEntriesInOrder) {
    // 5000101 lies in the catalogue range of 5000000 to 9999999, which is what earns this
    // structure "Text..." and "Find Slice". The custom structure below gets neither.
    Element* catalogue = WithMesh(Element::FindOrCreate(5000101));
    Element* custom = WithMesh(Element::CreateCustom("a&b#c"));
    // With no mesh there is nothing to turn on, colour or measure, so of its own entries only
    // "Text..." remains. The entries for its children come from the row.
    Element* bare = Element::FindOrCreate(5000102);
    RowWithChild bareRow(bare, 80);
    Element* oneSide = WithMesh(Element::FindOrCreate(5000103));
    // Only the left side is switched on. "Turn Structure Off" needs both sides shown, so this
    // structure must still be offered "Turn Structure On".
    Element::SetVisible(oneSide, {.left = true});
    Element* calculated = WithMesh(Element::CreateCustom("Hull"), Element::KindCalculated);
    // This row has no child, so its information menu must come without the "Info Children: "
    // section.
    HierarchyNode calculatedRow(90, 1, 0, 0, "Hull Row");
    calculatedRow.element = calculated;
    // A flat closed box encloses nothing.
    Element* flat = WithMesh(Element::FindOrCreate(5000104), Element::KindReference, BoxMesh({0, 0, 0}, {10, 10, 0}));
    // The case for this structure depends on a volume of exactly zero. The assertion stops the
    // test here if the flat box measures otherwise, before the menu comparison could mislead.
    ASSERT_EQ(flat->GetVolume(), 0);
    Element* shown = WithMesh(Element::FindOrCreate(5000105));
    Element::SetVisible(shown, {.left = true, .right = true});

    // Passing this row along with the structure adds "Change All Colors..." in two places: once
    // among the structure's own entries and once under "Info Children: ".
    RowWithChild catalogueRow(catalogue, 100);

    // These follow the searches when the structure has a mesh. The flat box keeps only the QUV
    // entry, so its case spells the list out.
    const Entries interaction{"", "Interaction: ", "\tQUV Tool From Structure...", "\tCalculate Volume...",
                              "\tStencil From Structure..."};
    // The two menus for a calculated mesh differ in one label: "Save STL File..." in the structure
    // menu and "Save STL File" in the information menu. The information menu also has neither the
    // structure's own section nor the interaction entries.
    const std::vector<MenuCase> cases{
        {"CatalogueWithMesh", [&] { return GLDocument::MakeStructureMenu(catalogue, nullptr); },
         Join({{"Structure Information: ", "\tText...", "\tTurn Structure On", "\tFind Slice", "\tChange Color...", ""},
               kSearches,
               interaction})},
        {"CustomWithMeshHasNoTextAndNoFindSlice", [&] { return GLDocument::MakeStructureMenu(custom, nullptr); },
         Join({{"Structure Information: ", "\tTurn Structure On", "\tChange Color...", ""}, kSearches, interaction})},
        {"CatalogueWithoutMeshFromARowWithChildren", [&] { return GLDocument::MakeElementMenu(&bareRow.row); },
         Join({{"Structure Information: ", "\tText...", "", "Info Children: ", "\tTurn All Structures On",
                "\tTurn All Structures Off", "\tChange All Colors...", ""},
               kSearches})},
        {"ShownOnBothSidesOffersOff", [&] { return GLDocument::MakeStructureMenu(shown, nullptr); },
         Join({{"Structure Information: ", "\tText...", "\tTurn Structure Off", "\tFind Slice", "\tChange Color...", ""},
               kSearches,
               interaction})},
        {"ShownOnOneSideOffersOn", [&] { return GLDocument::MakeStructureMenu(oneSide, nullptr); },
         Join({{"Structure Information: ", "\tText...", "\tTurn Structure On", "\tFind Slice", "\tChange Color...", ""},
               kSearches,
               interaction})},
        {"CalculatedMeshInTheStructureMenu", [&] { return GLDocument::MakeStructureMenu(calculated, nullptr); },
         Join({{"Structure Information: ", "\tTurn Structure On", "\tChange Color...", "", "Calculated Mesh: ",
                "\tSave STL File...", "\tSave STL File With Models...", "\tRemove Mesh", ""},
               kSearches,
               interaction})},
        {"CalculatedMeshInTheInformationMenu", [&] { return GLDocument::MakeStructureInfoMenu(&calculatedRow); },
         Join({{"Calculated Mesh: ", "\tSave STL File", "\tSave STL File With Models...", "\tRemove Mesh", ""},
               kSearches})},
        {"VolumeZeroHasNoVolumeOrStencil", [&] { return GLDocument::MakeStructureMenu(flat, nullptr); },
         Join({{"Structure Information: ", "\tText...", "\tTurn Structure On", "\tFind Slice", "\tChange Color...", ""},
               kSearches,
               {"", "Interaction: ", "\tQUV Tool From Structure..."}})},
        {"MeshWithItsRowAddsTheChildrenEntries",
         [&] { return GLDocument::MakeStructureMenu(catalogue, &catalogueRow.row); },
         Join({{"Structure Information: ", "\tText...", "\tTurn Structure On", "\tFind Slice", "\tChange Color...",
                "\tChange All Colors...", "", "Info Children: ", "\tTurn All Structures On", "\tTurn All Structures Off",
                "\tChange All Colors...", ""},
               kSearches,
               interaction})},
    };
    for (const MenuCase& c : cases) {
        // A failed comparison shows two long lists; the trace adds which case they belong to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EntriesOf(c.build()), c.expected);
    }
    // With neither a structure nor a row there is no menu at all, as opposed to an empty one, so
    // callers must check the pointer.
    EXPECT_EQ(GLDocument::MakeStructureMenu(nullptr, nullptr), nullptr);
    EXPECT_EQ(GLDocument::MakeStructureInfoMenu(nullptr), nullptr);
}

TEST_F(StructureMenus, APictureAddsTheImageEntriesOnlyWhileTheAlignmentFormExistsAndItsHookActsWhenFilled) {
    Element* pictured = WithMesh(Element::CreateCustom("Photo"));
    // The facts are an argument of their own, so the picture flag can be set by hand without any
    // texture. The same facts serve each menu below, which leaves the alignment form as the only
    // thing that changes between the first two.
    StructureFacts facts = ReadStructureFacts(pictured);
    facts.picture = true;
    const Entries image{"Image Import: ", "\tAlign 3D Image...", "\tRemove 3D Image", ""};

    // The form's pointer is still empty here, so this check has to come before AddForm.
    EXPECT_FALSE(Has(EntriesOf(BuildStructureMenu(pictured, nullptr, facts)), "Image Import: ")) << "no form";
    AddForm(TheBillboardAlignForm, "BillboardAlignForm", false);
    const Entries withForm = EntriesOf(BuildStructureMenu(pictured, nullptr, facts));
    EXPECT_EQ(withForm, Join({{"Structure Information: ", "\tTurn Structure On", "\tChange Color...", ""}, image,
                              kSearches,
                              {"", "Interaction: ", "\tQUV Tool From Structure...", "\tCalculate Volume...",
                               "\tStencil From Structure..."}}));

    // Empty hook: the entry does nothing.
    Choose(BuildStructureMenu(pictured, nullptr, facts), "\tAlign 3D Image...");
    std::vector<Element*> opened;
    ChangeDocumentHooks([&](DocumentHooks& hooks) {
        hooks.openBillboardForElement = [&](Element* structure) { opened.push_back(structure); };
    });
    // The menu is built again after the hook was filled, and the entry must now pass on the
    // structure the menu was made for.
    Choose(BuildStructureMenu(pictured, nullptr, facts), "\tAlign 3D Image...");
    // The whole vector is compared, so a second call or another structure would fail too.
    EXPECT_EQ(opened, std::vector<Element*>{pictured});
}

TEST_F(StructureMenus, TurnStructureOnShowsBothSidesWithTheSignal) {
    Element* structure = WithMesh(Element::FindOrCreate(5000201));
    // Starting with one side shown proves that the entry sets both sides and does not merely flip
    // them; flipping would leave the left one hidden.
    Element::SetVisible(structure, {.left = true, .right = false});
    int signals = 0;
    // The scoped connection is declared after the counter and so is destroyed first; the signal
    // can't reach a counter that no longer exists.
    const boost::signals2::scoped_connection counting = ElementVisibilityChanged().connect([&] { ++signals; });
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tTurn Structure On");
    EXPECT_TRUE(structure->shownLeft && structure->shownRight);
    // One choice must give one signal, not one per side. The count is checked before "Turn
    // Structure Off" is chosen, as that may signal again.
    EXPECT_EQ(signals, 1);
    // The label depends on the visibility at the time the menu is built, so a new menu is needed
    // to find the "Off" entry.
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tTurn Structure Off");
    EXPECT_FALSE(structure->shownLeft || structure->shownRight);
}

TEST_F(StructureMenus, ChangeAllColorsStartsAtWhiteForUidZeroAndAtTheRowsColourOtherwise) {
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
    Element* zero = Element::FindOrCreate(0);
    // Structure 0 gets a colour other than white, so the white expected below can't have come from
    // the structure.
    zero->SetColor(Color(200, 10, 10, 255));
    RowWithChild zeroRow(zero, 110);
    // The shared variable starts at a colour that is neither white nor the structure's, which
    // proves that choosing the entry writes it.
    StoreColor(&InfoChildrenAllColours(), Color(1, 2, 3, 255));
    Choose(GLDocument::MakeStructureInfoMenu(&zeroRow.row), "\tChange All Colors...");
    // The next line reads through this pointer, so the test must stop here if the form edits
    // nothing or something else.
    ASSERT_EQ(TheColorForm->GetVariable(), &InfoChildrenAllColours());
    EXPECT_EQ(LoadColor(TheColorForm->GetVariable()), Color(255, 255, 255, 255));
    EXPECT_FALSE(TheColorForm->IsHidden());

    Element* red = WithMesh(Element::FindOrCreate(5000301));
    red->SetColor(Color(200, 10, 10, 255));
    RowWithChild redRow(red, 120);
    // The structure menu edits a different variable from the information menu above, and here the
    // starting colour is the structure's own 200, 10, 10.
    Choose(GLDocument::MakeStructureMenu(red, &redRow.row), "\tChange All Colors...");
    EXPECT_EQ(TheColorForm->GetVariable(), &StructureAllColours());
    EXPECT_EQ(LoadColor(TheColorForm->GetVariable()), Color(200, 10, 10, 255));
}

TEST_F(StructureMenus, ChangeColorEditsTheStructuresOwnColourSoTheSceneFollowsEveryPick) {
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
    Element* structure = WithMesh(Element::FindOrCreate(5000351));
    structure->SetColor(Color(200, 10, 10, 255));
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tChange Color...");
    // The form must hold the address of the structure's own field. With a copy, the pick below
    // would change the form's colour and leave the structure at 200, 10, 10.
    ASSERT_EQ(TheColorForm->GetVariable(), structure->ColorField());
    EXPECT_FALSE(TheColorForm->IsHidden());
    // A pick reaches the structure before any Save.
    TheColorForm->SetExample(Color(20, 200, 30, 255));
    EXPECT_EQ(structure->GetColor(), Color(20, 200, 30, 255));
}

TEST_F(StructureMenus, FindSliceGoesToTheStructureAndShowsIt) {
    AddSynk(true);
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    // The corners 2, 4, 6 and 4, 8, 10 put the centre of the box at 3, 6, 8, the point the
    // expected position is worked out from. Unequal sides show up any mix of axes.
    Element* structure = WithMesh(Element::FindOrCreate(5000401), Element::KindReference, BoxMesh({2, 4, 6}, {4, 8, 10}));
    // The click position starts far from the box, so the checks below can pass only if the entry
    // moved it.
    area->SetClickPosition({-50, -50, 0, 1});
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tFind Slice");
    // The mesh is in template coordinates and the click position in world coordinates, so the
    // centre is converted first; the fourth component of 1 marks it as a point, to which
    // translations apply.
    const glm::dvec4 expected = area->TemplateToWorld({3, 6, 8, 1});
    EXPECT_NEAR(BodyArea::GetClickPosition().x, expected.x, 1e-9);
    EXPECT_NEAR(BodyArea::GetClickPosition().y, expected.y, 1e-9);
    EXPECT_TRUE(structure->shownLeft && structure->shownRight);

    // Without a scene controller the structure is still shown.
    TheDataSynk.Set(nullptr);
    Element* other = WithMesh(Element::FindOrCreate(5000402));
    Choose(GLDocument::MakeStructureMenu(other, nullptr), "\tFind Slice");
    EXPECT_TRUE(other->shownLeft && other->shownRight);
}

TEST_F(StructureMenus, CalculateVolumeTellsTheUserAndTheQuvToolGoesThroughItsHook) {
    AddSynk(false);
    // The result is told through this global form, so it has to exist before the entry is chosen.
    // Only the title is checked, not the volume in the text.
    TheMessageBoxForm = std::make_shared<MessageBoxForm>();
    Element* structure = WithMesh(Element::FindOrCreate(5000501));
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tCalculate Volume...");
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Volume Calculations");

    std::vector<std::string> calls;
    ChangeDocumentHooks([&](DocumentHooks& hooks) {
        // The uid goes into the recorded text, so the comparison shows both that the hook ran once
        // and that it got the right structure.
        hooks.customQUVTool = [&](Element* s) { calls.push_back("QUV " + std::to_string(s->GetUid())); };
    });
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tQUV Tool From Structure...");
    EXPECT_EQ(calls, (std::vector<std::string>{"QUV 5000501"}));
}

// The scene controller cuts the stencil; its scan set holds no volume here.
TEST_F(StructureMenus, StencilFromStructureAsksTheSceneController) {
    AddSynk(true);
    Element* structure = WithMesh(Element::FindOrCreate(5000502));
    // The capture has to exist before the entry is chosen. The logged message is the evidence that
    // the request got as far as looking for a volume to cut from.
    testsupport::LogCapture log;
    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tStencil From Structure...");
    EXPECT_TRUE(log.HasMessage("Missing Texture for Stencil")) << ::testing::PrintToString(log.Messages());
}

TEST_F(StructureMenus, RemoveMeshKeepsTheStructureWithoutAMeshOrPictureTextureAndItsNextMenuHasNoMeshEntries) {
    AddSynk(true);
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    // The calculated kind is what puts "Remove Mesh" in the structure menu; a reference mesh would
    // not offer it.
    Element* structure = WithMesh(Element::CreateCustom("Drawn Hull"), Element::KindCalculated);
    ElementGroup::AddElement(&area->GetBodyAreaTools(), structure, false);
    Element::SetVisible(structure, {.left = true, .right = true});
    // The uid is taken before the removal, so the later lookups in the registry and the groups
    // don't depend on what the entry does to the structure.
    const std::int32_t uid = structure->GetUid();
    const String picture = WithPicture(structure);
    // Without this check, the later one that the texture is gone would also pass if it had never
    // been made.
    ASSERT_TRUE(TextureExists(picture));
    // A scan that holds the structure in its own group.
    const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture();
    ASSERT_TRUE(volumes);
    const auto scan = std::make_shared<BasicVolumeTexture>("");
    // The scan joins the controller's volume set, and the structure then joins the scan's group.
    // Removal has to clear this group as well as the body area's tools.
    volumes->AddVolume(scan);
    ElementGroup::AddElement(&scan->GetElementGroup(), structure, false);
    ASSERT_EQ(scan->GetElementGroup().Contains(uid), structure);

    Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tRemove Mesh");
    EXPECT_EQ(Element::Find(uid), structure) << "still in the registry";
    EXPECT_EQ(structure->GetObject(), nullptr);
    EXPECT_FALSE(TextureExists(picture)) << "the picture's texture is released";
    EXPECT_EQ(structure->GetBillboard().image, picture) << "the structure keeps the name";
    EXPECT_FALSE(structure->shownLeft || structure->shownRight);
    EXPECT_EQ(area->GetBodyAreaTools().Contains(uid), nullptr);
    EXPECT_EQ(scan->GetElementGroup().Contains(uid), nullptr) << "the scan's own group lets it go";
    // The structure outlives its mesh, so a menu can still be asked for. It must be built from the
    // new state, with no entry that needs a mesh.
    const Entries next = EntriesOf(GLDocument::MakeStructureMenu(structure, nullptr));
    for (const char* meshEntry : {"\tTurn Structure On", "\tTurn Structure Off", "\tChange Color...", "Interaction: ",
                                  "\tQUV Tool From Structure..."})
        EXPECT_FALSE(Has(next, meshEntry)) << meshEntry;
}

TEST_F(StructureMenus, RemovePictureClosesTheAlignmentFormReleasesThePictureAndKeepsTheStructureWithoutAMesh) {
    AddSynk(true);
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    // The pointer is kept so that the form can still be asked whether it is hidden after the entry
    // has run.
    const std::shared_ptr<Control> form = AddForm(TheBillboardAlignForm, "BillboardAlignForm", false);
    std::vector<Element*> opened;
    ChangeDocumentHooks([&](DocumentHooks& hooks) {
        hooks.openBillboardForElement = [&](Element* structure) { opened.push_back(structure); };
    });
    Element* pictured = WithMesh(Element::CreateCustom("Photo"), Element::KindTool);
    ElementGroup::AddElement(&area->GetBodyAreaTools(), pictured, false);
    Element::SetVisible(pictured, {.left = true, .right = true});
    // Here the structure holds a real picture, and MakeStructureMenu has to find that out by
    // itself; no facts are set by hand as in the earlier picture test.
    const String picture = WithPicture(pictured);
    ASSERT_TRUE(TextureExists(picture));

    Choose(GLDocument::MakeStructureMenu(pictured, nullptr), "\tRemove 3D Image");
    EXPECT_FALSE(TextureExists(picture)) << "the picture's texture is released";
    // The expected vector holds one null element and is not empty: the hook must be called once,
    // with null in place of a structure.
    EXPECT_EQ(opened, std::vector<Element*>{nullptr}) << "the form lets go of its structure";
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(pictured->shownLeft || pictured->shownRight);
    EXPECT_EQ(area->GetBodyAreaTools().Contains(pictured->GetUid()), nullptr);
    EXPECT_EQ(Element::Find(pictured->GetUid()), pictured);
    EXPECT_EQ(pictured->GetObject(), nullptr);
    // Removing the picture also took the mesh away, so the colour entry, which needs a mesh, must
    // be gone from the next menu.
    EXPECT_FALSE(Has(EntriesOf(GLDocument::MakeStructureMenu(pictured, nullptr)), "\tChange Color..."));
}

TEST_F(StructureMenus, TextSelectsACatalogueStructure) {
    std::vector<std::int32_t> selected;
    const boost::signals2::scoped_connection recording =
        document->ElementSelected.connect([&](std::int32_t uid) { selected.push_back(uid); });
    Element* bare = Element::FindOrCreate(5000601);
    // The row's uid is 130 and its structure's is 5000601. The signal must carry the structure's
    // uid, so mixing up the two would show.
    HierarchyNode row(130, 1, 0, 0, "Row");
    row.element = bare;
    Choose(GLDocument::MakeElementMenu(&row), "\tText...");
    EXPECT_EQ(selected, std::vector<std::int32_t>{5000601});
}

// The range includes its lower bound and excludes its upper one: 5000000 and 9999999 qualify,
// 4999999 and 10000000 don't.
TEST(CatalogueUids, OnlyFiveToTenMillionQualifyAndNegativeUidsNever) {
    EXPECT_FALSE(IsCatalogueUid(4999999));
    EXPECT_TRUE(IsCatalogueUid(5000000));
    EXPECT_TRUE(IsCatalogueUid(9999999));
    EXPECT_FALSE(IsCatalogueUid(10000000));
    EXPECT_FALSE(IsCatalogueUid(-1000000));
    EXPECT_FALSE(IsCatalogueUid(0));
}

// The default dataset (the phantom's default profile, which scripts/run
// installs): every structure its manifest lists in the catalogue is a
// catalogue structure, so its structure menu offers "Text..." and "Find
// Slice" once it has its mesh.
// Its own suite: it needs the default dataset written (see src/app/CMakeLists.txt).
class DefaultDatasetMenus : public StructureMenus {};

TEST_F(DefaultDatasetMenus, TheDefaultDatasetsStructuresAreCatalogueStructuresWithTextAndFindSlice) {
    boost::property_tree::ptree manifest;
    // read_json throws if the file can't be opened or parsed, which fails the test, so an absent
    // dataset can't pass for an empty one.
    boost::property_tree::read_json(std::string(VELKORA_PHANTOM_DEFAULT_DIR) + "/phantom-manifest.json", manifest);
    // Another profile may list other structures, so the test stops before judging the wrong
    // dataset.
    ASSERT_EQ(manifest.get<std::string>("profile"), "default");
    int listed = 0;
    for (const auto& [key, structure] : manifest.get_child("structures")) {
        (void)key;
        if (!structure.get<bool>("in_catalogue")) continue;
        // Counted before the check on points, so catalogue structures without any points also
        // count towards the total below.
        ++listed;
        const std::int32_t uid = structure.get<std::int32_t>("uid");
        const std::string name = structure.get<std::string>("name");
        ASSERT_TRUE(IsCatalogueUid(uid)) << name << " " << uid;
        // A structure without points has its uid checked but not its menu, since the "Find Slice"
        // entry depends on a mesh.
        if (structure.get<int>("points") == 0) continue;
        // The uid comes from the manifest while the mesh is the plain test box; the two entries
        // depend on the uid and on there being a mesh, not on its shape.
        const Entries entries = EntriesOf(GLDocument::MakeStructureMenu(WithMesh(Element::FindOrCreate(uid)), nullptr));
        EXPECT_TRUE(Has(entries, "\tText...")) << name;
        EXPECT_TRUE(Has(entries, "\tFind Slice")) << name;
        // Each mesh is taken off again before the next structure, so the test boxes don't pile up
        // over the loop.
        Element::DetachObject(Element::Find(uid));
    }
    // If the manifest listed nothing, the loop would check nothing and still pass. At least 91
    // listed structures are required to rule that out.
    EXPECT_GT(listed, 90) << "the head and neck's and the chest's structures";
}
