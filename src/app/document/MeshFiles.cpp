// The document's mesh files: a calculated structure exported as STL, alone
// or with the merged anatomy models beside it, and OBJ or STL files dropped
// on the window taken in as custom structures.
#include <memory>
#include <mutex>
#include <string_view>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/GLDocument.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gui/files/FileTypes.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/SaveDirectory.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

const String StlEnding(".stl");

// "STL File (*.stl)", "*.stl", "All Files (*.*)", "*.*", each ended by a NUL,
// and the list's closing NULs: 45 characters.
String StlFilter() {
    static const char text[] = "STL File (*.stl)\0*.stl\0All Files (*.*)\0*.*\0\0\0";
    return String(std::string_view(text, 45));
}

// The export's dialog; each request replaces it. A replaced dialog whose
// task is queued or open lives on in that task, which shares its ownership.
std::mutex exportDialogLock;
std::shared_ptr<SaveFileDialog> exportDialog;

void StartExportDialog(SaveFileDialog::Callback completion) {
    auto dialog = std::make_shared<SaveFileDialog>(std::move(completion));
    dialog->SetFilter(StlFilter());
    dialog->SetTitle("Save Object to STL As...");
    dialog->SetFolder(GetSaveDirectory());
    {
        std::lock_guard guard(exportDialogLock);
        exportDialog = dialog;
    }
    dialog->Start(IsRemoteSession() ? GL::Window : nullptr);
}

void TellUser(bool written, const String& logged, const String& shown) {
    const String head = written ? "Successfully saved output to file (" : "Failed saved output to file (";
    Log(head + logged + ")");
    if (TheMessageBoxForm)
        TheMessageBoxForm->ShowMessage(written ? "STL File Save Success" : "STL File Save Error", head + shown + ")");
}

// The models structure of the current body area with its mesh rebuilt from
// the working meshes of every anatomy model, shown or hidden, in mesh-list
// order. Null without a body area.
Element* RebuildModelsStructure() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return nullptr;
    Element* models = area->GetBodyAreaTools().FindOrCreateElement("Mesh Export Models");
    if (!models) return nullptr;
    Element::DetachObject(models);
    for (Element* structure : Element::GetMeshList()) {
        if (structure == models || !HasElementKind(structure->GetKind(), Element::KindReference)) continue;
        Element::AttachObject(models, Element::GetWorkingObjectLocked(structure), Element::KindCalculated);
    }
    return models;
}

// The mesh of a dropped file, read as its name's ending (in any case) asks;
// null for other names and for files that do not read or are refused. An
// ending alone decides, so "x.objects\scan.stl" is an STL file.
ComplexObject::Pointer ReadMeshFile(const String& path) {
    if (!GLDocument::IsMeshFileName(path)) return nullptr;
    const ComplexObject::Pointer mesh =
        path.ToLower().EndsWith(StlEnding) ? ComplexObject::LoadSTL(path) : ComplexObject::LoadOBJ(path);
    return mesh && mesh->HasMesh() ? mesh : nullptr;
}

}  // namespace

bool GLDocument::IsMeshFileName(const String& path) {
    const String lower = path.ToLower();
    return lower.EndsWith(".obj") || lower.EndsWith(StlEnding);
}

void GLDocument::SaveStructureSTL(Element* structure) {
    StartExportDialog([structure](String path) { WriteStructureSTL(structure, std::move(path)); });
}

void GLDocument::SaveStructureWithModelsSTL(Element* structure) {
    StartExportDialog([structure](String path) { WriteStructureWithModelsSTL(structure, std::move(path)); });
}

void GLDocument::WriteStructureSTL(Element* structure, String path) {
    if (!structure) return;
    if (!path.EndsWith(StlEnding)) path += StlEnding;
    const ComplexObject::Pointer mesh = Element::GetObjectLocked(structure);
    const bool written = mesh && mesh->SaveSTL(path);
    TellUser(written, path, path);
}

void GLDocument::WriteStructureWithModelsSTL(Element* structure, String path) {
    if (!structure) return;
    // Only a trailing ".stl" goes: one inside a folder's name stays, so the
    // files land in the folder the user chose.
    const String base = WithoutEnding(path, StlEnding);
    const String structureFile = base + StlEnding;
    const String modelsFile = base + ".models.stl";

    const Element* models = RebuildModelsStructure();
    const ComplexObject::Pointer mesh = Element::GetObjectLocked(structure);
    const ComplexObject::Pointer merged = Element::GetObjectLocked(models);
    const bool written = mesh && merged && mesh->SaveSTL(structureFile) && merged->SaveSTL(modelsFile);
    TellUser(written, structureFile, structureFile + " and " + modelsFile);
}

void GLDocument::ImportMeshFiles(const std::vector<String>& paths) {
    for (const String& path : paths) {
        const ComplexObject::Pointer mesh = ReadMeshFile(path);
        if (!mesh) continue;
        // Named after the file alone, without the folder's separator.
        Element* structure = Element::CreateCustom(GetFileName(path));
        const std::shared_ptr<BodyArea> area = CurrentBodyArea();
        if (!structure || !area) continue;
        ElementGroup::AddElement(&area->GetCustomObjects(), structure, true);
        Element::AttachObject(structure, mesh, Element::KindTool);
        Element::SetVisible(structure, {.left = true, .right = true, .emit = true});
    }
}
