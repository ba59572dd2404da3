#include "app/document/GLDocument.h"

#include <GL/glew.h>

#include "gui/controls/TreeState.h"
#include "import/server/StoreSCP.h"

std::shared_ptr<GLDocument> PrimaryDocument;

std::shared_ptr<GLDocument> GetDocument() { return std::dynamic_pointer_cast<GLDocument>(GetLockedDocument()); }

GLDocument::GLDocument() : StoreServer(std::make_shared<StoreSCP>()) {}

void GLDocument::Initialize() { HeadControl::Initialize(); }

void GLDocument::Draw() {
    CreateGuiFramebuffer();
    HeadControl::Draw();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawGuiFramebuffer();
}
