// The document's mesh files: the STL export of a structure, alone or with the
// merged anatomy models, through the save dialog on the OpenGL worker, as
// the structure menus' save entries start it; the user's messages; and
// dropped OBJ and STL files taken in as custom structures of the current
// body area.
#include <gtest/gtest.h>

#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/GLDocument.h"
#include "app/document/MenuEntries.h"
#include "foundation/files/File.h"
#include "foundation/paths/NativePath.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gui/files/FileTypes.h"
#include "gui/support/FileFormFixture.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

namespace fs = std::filesystem;

// Drives the mesh export and import of GLDocument against real files in a temporary working
// directory and reads the results back through VTK. A test makes elements, scripts the dialog
// answers if it goes through a save dialog, starts the export, and waits for the OpenGL worker
// before it looks at files or messages. The element list, the current body area, the scripted
// dialogs and the message box are shared by the whole process, so the fixture clears or restores
// what would leak between tests. Facet counts serve as fingerprints: a box has 12, and spheres of
// different resolution tell the merged models apart.
ComplexObject::Pointer BoxMesh(const glm::dvec3& lo, const glm::dvec3& hi) {
    return std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
}

// Facets of an STL file as VTK reads it back; -1 when it does not read.
vtkIdType StlFacets(const String& path) {
    // The check comes before the reader so that a file never written gives -1, distinct from a
    // file that reads but holds 0 facets.
    if (!fs::exists(ToNativePath(path))) return -1;
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(ToNativePath(path).c_str());
    reader->Update();
    return reader->GetOutput()->GetNumberOfPolys();
}

// The x extent of an STL file's points.
std::pair<double, double> StlXRange(const String& path) {
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(ToNativePath(path).c_str());
    reader->Update();
    double bounds[6];
    // VTK fills the bounds as low and high per axis, x first, so entries 0 and 1 are the x extent.
    reader->GetOutput()->GetBounds(bounds);
    return {bounds[0], bounds[1]};
}

vtkIdType Facets(const ComplexObject::Pointer& mesh) { return mesh->GetMesh()->GetNumberOfPolys(); }

// Gives each test its own folder, a running worker and a process without anatomy models. Tests
// that need a current body area call LoadBodyArea themselves; leaving it out is how a test runs
// without one.
class MeshFiles : public filestest::FileFormFixture {
protected:
    void SetUp() override {
        // Before the fixture starts the OpenGL worker, which reads the
        // working directory as it opens its log.
        scope = std::make_unique<testsupport::WorkingDirectoryScope>();
        // Ends in a separator so tests can append a bare file name. The paths keep backslashes, as
        // the document code receives them; ToNativePath converts them where a test touches the
        // disk.
        folder = String(WorkingDirectory) + "\\";
        FileFormFixture::SetUp();
        // The export merges every anatomy model of the process: models that
        // earlier tests of this program left attached are set aside, so each
        // test merges only the models it made.
        for (Element* element : Element::GetMeshList()) {
            if (!HasElementKind(element->GetKind(), Element::KindReference)) continue;
            // Both meshes are fetched before the detach, while the element still has them.
            setAside.push_back({element, Element::GetObjectLocked(element), Element::GetWorkingObjectLocked(element)});
            Element::DetachObject(element);
        }
    }
    // Undoes SetUp in reverse: the base fixture first, the working directory last, because the
    // base was set up inside that directory.
    void TearDown() override {
        FileFormFixture::TearDown();
        TheDataSynk.Set(nullptr);
        for (const SetAside& kept : setAside) {
            // The original and the working mesh go back by separate calls, since a displaced
            // working copy can differ from the original. Attaching alone would lose that
            // displacement for later tests.
            Element::AttachObject(kept.element, kept.mesh, Element::KindReference);
            Element::SetWorkingObject(kept.element, kept.working);
        }
        setAside.clear();
        scope.reset();
    }

    // What is needed to put one model back. The pointers hold the meshes while the element is
    // detached from them; the element itself is not owned here.
    struct SetAside {
        Element* element;
        ComplexObject::Pointer mesh;
        ComplexObject::Pointer working;
    };
    std::vector<SetAside> setAside;

    // A current body area: the scene controller's first one.
    std::shared_ptr<BodyArea> LoadBodyArea() {
        const auto synk = std::make_shared<DataSynk>();
        // Process-wide, so it outlives the test body until TearDown sets it back to null.
        TheDataSynk.Set(synk);
        return synk->GetBodyArea();
    }

    // A calculated structure with a box mesh of 12 facets.
    static Element* CalculatedStructure(const char* name = "Tumour Hull") {
        Element* structure = Element::CreateCustom(name);
        // A box has 6 faces of 2 triangles each, hence the 12 facets the tests expect. The
        // calculated kind keeps this structure out of the merged models.
        Element::AttachObject(structure, BoxMesh({0, 0, 0}, {10, 10, 10}), Element::KindCalculated);
        return structure;
    }
    // An anatomy model (kind 1) whose mesh is a sphere of the resolution.
    static Element* Model(const char* name, int resolution) {
        Element* model = Element::CreateCustom(name);
        // The reference kind is what makes the export count this element as a model, although it
        // is created as a custom one. The resolution sets the facet count, so different values
        // make two models distinguishable in a sum.
        Element::AttachObject(model, std::make_shared<ComplexObject>(meshtest::Sphere(20, resolution), false),
                              Element::KindReference);
        return model;
    }

    // Runs the write as the dialog's completion does: on the OpenGL worker.
    static void OnWorker(std::function<void()> call) {
        // The call may capture locals of the test by reference because the wait below does not
        // return until the worker has run it.
        PostGLTask("Test::Write", std::move(call));
        WaitForWorker();
    }

    std::unique_ptr<testsupport::WorkingDirectoryScope> scope;
    String folder;
};

// One save: the file name picked in the dialog and the name expected on disk and in the message.
struct NamingCase {
    const char* name;
    const char* chosen;
    const char* written;
};

// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// the interface class; TestWithParam would bring in that base a second time.
class MeshFilesNaming : public MeshFiles, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(MeshFilesNaming, TheSingleExportAppendsStlUnlessThePathEndsExactlySo) {
    const NamingCase& c = GetParam();
    Element* structure = CalculatedStructure();
    // The answers are handed out in order, one for each dialog opened; no real dialog appears.
    platform::UseScriptedFileDialogs({std::string(folder + c.chosen)});
    GLDocument::SaveStructureSTL(structure);
    WaitForWorker();
    EXPECT_EQ(StlFacets(folder + c.written), 12);
    EXPECT_EQ(MessageCaption(), "STL File Save Success");
    EXPECT_EQ(MessageText(), "Successfully saved output to file (" + folder + c.written + ")");

    const std::vector<platform::FileDialogRequest> asked = platform::ScriptedFileDialogRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, platform::FileDialogKind::Save);
    EXPECT_EQ(asked[0].title, "Save Object to STL As...");
    // The length is given because the text holds embedded nulls, at which a plain C string would
    // stop. The pieces are 16+1, 5+1, 15+1 and 3+2 characters, 44 in all, and the literal's own
    // terminator makes 45.
    EXPECT_EQ(asked[0].filter, std::string("STL File (*.stl)\0*.stl\0All Files (*.*)\0*.*\0\0", 45));
}

// The last argument names the cases, so a failure reads Names/MeshFilesNaming with the case name
// at the end. GoogleTest allows only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Names, MeshFilesNaming,
                         ::testing::Values(NamingCase{"BareName", "part", "part.stl"},
                                           NamingCase{"OwnEnding", "part.stl", "part.stl"},
                                           NamingCase{"UpperCaseEndingDoesNotCount", "part.STL", "part.STL.stl"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshFiles, TheExportWithModelsWritesTheStructureAndTheMergedWorkingMeshesOfTheModels) {
    LoadBodyArea();
    Element* structure = CalculatedStructure();
    const ComplexObject::Pointer heart = Element::GetObjectLocked(Model("Heart", 8));
    const ComplexObject::Pointer lung = Element::GetObjectLocked(Model("Lung", 12));
    // A tool mesh that must stay out of the merge; it would add 12 facets to the models file.
    Element::AttachObject(Element::CreateCustom("Drawn Region"), BoxMesh({0, 0, 0}, {1, 1, 1}), Element::KindTool);

    testsupport::LogCapture log;
    platform::UseScriptedFileDialogs({std::string(folder + "mesh.stl")});
    GLDocument::SaveStructureWithModelsSTL(structure);
    WaitForWorker();
    EXPECT_EQ(StlFacets(folder + "mesh.stl"), 12);
    // The sum is exact on purpose: merging the structure or the tool box as well would each raise
    // it by 12.
    EXPECT_EQ(StlFacets(folder + "mesh.models.stl"), Facets(heart) + Facets(lung))
        << "the models only: neither the tool mesh nor the structure itself";
    EXPECT_EQ(MessageCaption(), "STL File Save Success");
    EXPECT_EQ(MessageText(), "Successfully saved output to file (" + folder + "mesh.stl and " + folder +
                                 "mesh.models.stl)");

    // A second export rebuilds the merge rather than adding to it.
    platform::UseScriptedFileDialogs({std::string(folder + "again")});
    GLDocument::SaveStructureWithModelsSTL(structure);
    WaitForWorker();
    // Had the merge been added to, this count would be twice the sum.
    EXPECT_EQ(StlFacets(folder + "again.models.stl"), Facets(heart) + Facets(lung));
}

TEST_F(MeshFiles, TheModelsStructureIsMadeShownInTheBodyAreaToolsAndReused) {
    const std::shared_ptr<BodyArea> area = LoadBodyArea();
    Element* structure = CalculatedStructure();
    Model("Heart", 8);
    OnWorker([&] { GLDocument::WriteStructureWithModelsSTL(structure, folder + "one"); });
    // The lookup can itself create a missing element, so the kind and visibility checks below are
    // what show that the export filled it in.
    Element* models = area->GetBodyAreaTools().FindOrCreateElement("Mesh Export Models");
    ASSERT_NE(models, nullptr);
    EXPECT_LT(models->GetUid(), 0) << "a custom structure";
    EXPECT_TRUE(HasElementKind(models->GetKind(), Element::KindCalculated));
    EXPECT_TRUE(models->shownLeft && models->shownRight);
    OnWorker([&] { GLDocument::WriteStructureWithModelsSTL(structure, folder + "two"); });
    // The same pointer after a second export shows that one structure is refilled and no second
    // one is added under the name.
    EXPECT_EQ(area->GetBodyAreaTools().FindOrCreateElement("Mesh Export Models"), models);
}

TEST_F(MeshFiles, AMovedWorkingMeshIsWrittenMovedWhileTheStructureFileKeepsItsOwnMesh) {
    LoadBodyArea();
    Element* structure = CalculatedStructure();
    Element* model = Model("Heart", 8);
    // The displacement tools change the working copy only.
    auto move = vtkSmartPointer<vtkTransform>::New();
    move->Translate(100, 0, 0);
    auto moved = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    moved->SetTransform(move);
    // The filter writes to a new data set, so the model's original mesh stays where it was.
    moved->SetInputData(Element::GetObjectLocked(model)->GetMesh());
    moved->Update();
    Element::SetWorkingObject(model, std::make_shared<ComplexObject>(moved->GetOutput(), false));

    double own[6];
    // Taken from the original mesh, so the expected extent in the models file is these bounds plus
    // 100.
    Element::GetObjectLocked(model)->GetMesh()->GetBounds(own);

    OnWorker([&] { GLDocument::WriteStructureWithModelsSTL(structure, folder + "moved.stl"); });
    const auto [modelsLow, modelsHigh] = StlXRange(folder + "moved.models.stl");
    // The tolerance leaves room for STL coordinates being stored in single precision.
    EXPECT_NEAR(modelsLow, own[0] + 100, 1e-3);
    EXPECT_NEAR(modelsHigh, own[1] + 100, 1e-3);
    const auto [low, high] = StlXRange(folder + "moved.stl");
    // The structure's box runs from 0 to 10, values single precision holds exactly, so the
    // tolerance can be tight. Any shift by the model's displacement would show here.
    EXPECT_NEAR(low, 0, 1e-6);
    EXPECT_NEAR(high, 10, 1e-6);
}

TEST_F(MeshFiles, AnStlInsideAFolderNameStaysAndTheFilesLandInTheChosenFolder) {
    LoadBodyArea();
    Element* structure = CalculatedStructure();
    Model("Heart", 8);
    fs::create_directories(ToNativePath(folder + "a.stl"));
    // The chosen path has no ending of its own; the .stl belongs to the folder.
    OnWorker([&] { GLDocument::WriteStructureWithModelsSTL(structure, folder + "a.stl\\b"); });
    EXPECT_EQ(StlFacets(folder + "a.stl\\b.stl"), 12);
    EXPECT_GT(StlFacets(folder + "a.stl\\b.models.stl"), 0);
    // This is the path that would result from removing each .stl in the path and not just a
    // trailing one.
    EXPECT_FALSE(fs::exists(ToNativePath(folder + "a\\b.stl")));
}

TEST_F(MeshFiles, WithoutModelMeshesNeitherFileIsWrittenAndTheUserIsTold) {
    // The body area is there but no model is. This relies on SetUp having set aside the models of
    // earlier tests, which would otherwise be merged and make the export succeed.
    LoadBodyArea();
    Element* structure = CalculatedStructure();
    testsupport::LogCapture log;
    GLDocument::WriteStructureWithModelsSTL(structure, folder + "lonely.stl");
    EXPECT_FALSE(fs::exists(ToNativePath(folder + "lonely.stl")));
    EXPECT_FALSE(fs::exists(ToNativePath(folder + "lonely.models.stl")));
    EXPECT_EQ(MessageCaption(), "STL File Save Error");
    EXPECT_EQ(MessageText(),
              "Failed saved output to file (" + folder + "lonely.stl and " + folder + "lonely.models.stl)");
    // The log line names the structure's file alone, while the message to the user names both.
    EXPECT_TRUE(log.HasMessage("Failed saved output to file (" + folder + "lonely.stl)"));
}

TEST_F(MeshFiles, AStructureWithoutAMeshIsASaveErrorAndANullStructureNothing) {
    testsupport::LogCapture log;
    Element* empty = Element::CreateCustom("No Mesh");
    GLDocument::WriteStructureSTL(empty, folder + "none");
    EXPECT_EQ(MessageCaption(), "STL File Save Error");
    EXPECT_EQ(MessageText(), "Failed saved output to file (" + folder + "none.stl)");
    EXPECT_TRUE(log.HasMessage("Failed saved output to file (" + folder + "none.stl)"));
    EXPECT_FALSE(fs::exists(ToNativePath(folder + "none.stl")));

    // A fresh form drops the caption of the first failure, so the empty caption below proves that
    // the null calls showed no message.
    TheMessageBoxForm = std::make_shared<MessageBoxForm>();
    OnWorker([&] {
        GLDocument::WriteStructureSTL(nullptr, folder + "null");
        GLDocument::WriteStructureWithModelsSTL(nullptr, folder + "null");
    });
    EXPECT_EQ(MessageCaption(), "");
}

TEST_F(MeshFiles, TwoExportsInQuickSuccessionBothComplete) {
    Element* structure = CalculatedStructure();
    // The first export takes the first answer and the second the next, so each file proves that
    // its own request completed.
    platform::UseScriptedFileDialogs({std::string(folder + "first"), std::string(folder + "second")});
    // The second request replaces the process-wide dialog while the first
    // one's task may still wait on the worker.
    PostGLTask("Test::Busy", [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    GLDocument::SaveStructureSTL(structure);
    GLDocument::SaveStructureSTL(structure);
    WaitForWorker();
    EXPECT_EQ(StlFacets(folder + "first.stl"), 12);
    EXPECT_EQ(StlFacets(folder + "second.stl"), 12);
}

TEST_F(MeshFiles, TheSaveEntriesOfBothStructureMenusStartTheExportDialogs) {
    LoadBodyArea();
    Element* structure = CalculatedStructure();
    Model("Heart", 8);
    HierarchyNode row(400, 1, 0, 0, "Hull Row");
    // The information menu finds the structure through its row. The row is a local, so it must
    // stay alive until the export started from it is done.
    row.element = structure;
    platform::UseScriptedFileDialogs(
        {std::string(folder + "menu"), std::string(folder + "info"), std::string(folder + "both")});
    // Choose compares the whole text, so the leading tab and the dots matter; the information
    // menu's entry below has no dots.
    documenttest::Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tSave STL File...");
    // Waiting after each choice keeps the exports apart, so the answers menu, info and both go to
    // the three entries in that order.
    WaitForWorker();
    documenttest::Choose(GLDocument::MakeStructureInfoMenu(&row), "\tSave STL File");
    WaitForWorker();
    documenttest::Choose(GLDocument::MakeStructureMenu(structure, nullptr), "\tSave STL File With Models...");
    WaitForWorker();

    const std::vector<platform::FileDialogRequest> asked = platform::ScriptedFileDialogRequests();
    ASSERT_EQ(asked.size(), 3u);
    for (const platform::FileDialogRequest& request : asked) EXPECT_EQ(request.title, "Save Object to STL As...");
    for (const char* written : {"menu.stl", "info.stl", "both.stl"}) EXPECT_EQ(StlFacets(folder + written), 12) << written;
    EXPECT_GT(StlFacets(folder + "both.models.stl"), 0);
}

// Writes a mesh file of the given format for the drop tests.
void WriteMeshFile(const String& path, bool obj) {
    const ComplexObject::Pointer mesh = BoxMesh({0, 0, 0}, {5, 5, 5});
    if (!obj) {
        // A failed assertion leaves this helper only, not the calling test, and needs a function
        // that returns void.
        ASSERT_TRUE(mesh->SaveSTL(path));
        return;
    }
    std::ofstream out(ToNativePath(path));
    for (const auto& v : {glm::dvec3{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 5}})
        out << "v " << v.x << " " << v.y << " " << v.z << "\n";
    // OBJ counts vertices from 1. The four faces close a tetrahedron and are wound so that their
    // normals point outwards: 1 3 2 lies in the z = 0 plane and faces down.
    out << "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
}

TEST_F(MeshFiles, DroppedObjAndStlFilesBecomeShownCustomStructuresOfTheBodyArea) {
    const std::shared_ptr<BodyArea> area = LoadBodyArea();
    // The folder name contains .obj, so a search for the ending anywhere in the path would take
    // the STL file inside for an OBJ file.
    fs::create_directories(ToNativePath(folder + "x.objects"));
    // The upper-case ending must be recognised on import, whereas the export treats .STL as no
    // ending.
    WriteMeshFile(folder + "Liver.OBJ", true);
    WriteMeshFile(folder + "x.objects\\scan.stl", false);
    {
        std::ofstream(ToNativePath(folder + "notes.txt")) << "v 0 0 0\n";
        std::ofstream(ToNativePath(folder + "image.dcm")) << std::string(132, '\0') << "DICM";
        // A file the mesh checks refuse: a binary STL claiming more facets than it holds.
        std::string hostile(80, ' ');
        // A binary STL has an 80-byte header, a 4-byte facet count and then 50 bytes per facet.
        // This file ends after 84 bytes while claiming 2147483647 facets.
        const std::uint32_t facets = 0x7fffffff;
        hostile.append(reinterpret_cast<const char*>(&facets), 4);
        std::ofstream(ToNativePath(folder + "hostile.stl"), std::ios::binary) << hostile;
    }
    // Skipped files stand before and between the good ones, so the test also shows that a refusal
    // does not stop the rest of the drop.
    const std::vector<String> drop{folder + "notes.txt", folder + "hostile.stl", folder + "Liver.OBJ",
                                   folder + "image.dcm", folder + "x.objects\\scan.stl"};
    OnWorker([&] { GLDocument::ImportMeshFiles(drop); });

    std::vector<std::string> imported;
    std::vector<Element*> members;
    // The elements are grouped by uid, so they are gathered into one list before sorting.
    for (const auto& [uid, elements] : area->GetCustomObjects().GetElements())
        members.insert(members.end(), elements.begin(), elements.end());
    // Custom uids count down: the first import has the larger one.
    std::sort(members.begin(), members.end(), [](Element* a, Element* b) { return a->GetUid() > b->GetUid(); });
    for (Element* element : members) {
        imported.push_back(element->GetName());
        EXPECT_LT(element->GetUid(), 0);
        // Imported meshes get the tool kind, which the export with models leaves out of its merge.
        EXPECT_EQ(element->GetKind(), Element::KindTool);
        EXPECT_TRUE(element->shownLeft && element->shownRight);
        EXPECT_TRUE(Element::GetObjectLocked(element)->HasMesh());
    }
    EXPECT_EQ(imported, (std::vector<std::string>{"Liver.OBJ", "scan.stl"}))
        << "read by their endings alone; the text, DICOM and refused files are skipped";
}

TEST_F(MeshFiles, WithoutABodyAreaADroppedMeshMakesAStructureInNoGroup) {
    WriteMeshFile(folder + "Kidney.stl", false);
    // The probe reveals where the counter for custom uids stands. With a probe uid of -7 the
    // import gets -8, provided nothing else creates a custom structure in between.
    const std::int32_t before = Element::CreateCustom("Probe")->GetUid();
    OnWorker([&] { GLDocument::ImportMeshFiles({folder + "Kidney.stl"}); });
    Element* made = Element::Find(before - 1);
    ASSERT_NE(made, nullptr) << "the structure is made";
    EXPECT_EQ(made->GetName(), "Kidney.stl");
    EXPECT_EQ(Element::GetObjectLocked(made), nullptr) << "nothing is attached without a body area";
}

// Works on strings alone, so it needs no fixture. The comparison is exact in case, and a path that
// is nothing but the ending becomes empty.
TEST(MeshFileEndings, OnlyATrailingEndingIsRemoved) {
    EXPECT_EQ(WithoutEnding("c:\\a.stl\\b.stl", ".stl"), "c:\\a.stl\\b");
    EXPECT_EQ(WithoutEnding("c:\\a.stl\\b", ".stl"), "c:\\a.stl\\b");
    EXPECT_EQ(WithoutEnding("part.STL", ".stl"), "part.STL");
    EXPECT_EQ(WithoutEnding(".stl", ".stl"), "");
}

}  // namespace
