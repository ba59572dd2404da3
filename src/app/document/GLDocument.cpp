#include "app/document/GLDocument.h"

#include <GL/glew.h>

#include "app/state/AppState.h"
#include "foundation/logging/Log.h"
#include "gui/colour/ColorForm.h"
#include "gui/config/ConfigFormsInstall.h"
#include "gui/controls/TreeState.h"
#include "gui/fbopreview/FBOPreviewForm.h"
#include "gui/files/FileFormsInstall.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/shadereditor/ShaderEditorsInstall.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/server/StoreSCP.h"

std::shared_ptr<GLDocument> PrimaryDocument;

std::shared_ptr<GLDocument> GetDocument() { return std::dynamic_pointer_cast<GLDocument>(GetLockedDocument()); }

GLDocument::GLDocument() : StoreServer(std::make_shared<StoreSCP>()) {}

void GLDocument::Initialize() {
    // The standard forms of the components above the root register their
    // makers first, so the root makes them in their places.
    InstallFileForms();
    InstallColorForm();
    InstallConfigForms();
    InstallFBOPreviewForm();
    InstallTextureViewerForm();
    InstallShaderEditorForms();
    HeadControl::Initialize();
}

void GLDocument::OnQuitAnswer(int answer) {
    if (answer == MessageBoxForm::AnswerYes) {
        Log("User Selected To Quit");
        AppRunning = false;
    } else if (answer == MessageBoxForm::AnswerNo) {
        Log("User Canceled Quitting");
    }
}

void GLDocument::Draw() {
    CreateGuiFramebuffer();
    HeadControl::Draw();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawGuiFramebuffer();
}

void GLDocument::DrawBackground(const Color& /*color*/) {}

void GLDocument::OnFileReceived(std::shared_ptr<StoreSCP> /*server*/, String path) {
    // An association thread: the document comes through its lock.
    const std::shared_ptr<GLDocument> document = GetDocument();
    if (document) FileReceivedFile(*document->ReceivedPatients, path);
}
