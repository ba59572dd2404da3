/*
 * Draws a textured quad in front of the button's panel and picks one of two pictures by whether
 * the root's hovered control is this button. The constructor gets both handles from the texture
 * manager and the destructor gives them back to it, so a draw only binds what is already held.
 * Both states share one quad, so the button keeps its size when the pointer enters.
 */
#include "vr/panels/PictureButton3D.h"

#include <array>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/VectorText.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/Programs3D.h"

PictureButton3D::PictureButton3D(Control3D* parent, const glm::mat4& local, const String& pictureName,
                                 const String& hoverPictureName)
    : Button3D(parent, local),
      picture_(TextureManager::Instance().Get(pictureName)),
      hoverPicture_(TextureManager::Instance().Get(hoverPictureName)) {}

PictureButton3D::~PictureButton3D() {
    static_cast<void>(TextureManager::Instance().Release(picture_));
    static_cast<void>(TextureManager::Instance().Release(hoverPicture_));
}

void PictureButton3D::DrawContent(const glm::mat4& world) {
    const std::shared_ptr<glShader> program = TexturedQuadProgram();
    // The hover picture must be there even when the other one is shown, since its width and height
    // size the quad.
    if (!program || !picture_ || !hoverPicture_) return;
    const glm::mat4 front = world * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.001f));
    const glm::dvec2 fitted =
        FitSizeKeepingAspect(glm::dvec2(hoverPicture_->GetWidth(), hoverPicture_->GetHeight()), glm::dvec2(Size)) *
        double(PictureScale);
    // Half extents around the panel's centre: a fitted size of 0.2 by 0.1 with PictureScale 0.9
    // gives w = 0.09 and h = 0.045.
    const float w = float(fitted.x) / 2.0f;
    const float h = float(fitted.y) / 2.0f;
    // Top left, top right, bottom left, bottom right: a triangle strip.
    const std::array<glm::vec4, 4> corners = {front * glm::vec4(-w, h, 0.0f, 1.0f), front * glm::vec4(w, h, 0.0f, 1.0f),
                                              front * glm::vec4(-w, -h, 0.0f, 1.0f), front * glm::vec4(w, -h, 0.0f, 1.0f)};
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    const TextureHandle& shown = root && root->GetHovered() == this ? *hoverPicture_ : *picture_;
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown.GetId());
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
    CurrentProgramId = 0;
}
