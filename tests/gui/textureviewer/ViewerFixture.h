#pragma once
// The fixture of the texture viewer tests: the widget drawing fixture, 2D
// textures made on the spot (sampled nearest, deleted afterwards), viewers
// placed in the stand-in root, and a viewer form made the program's one.
// Everything the tests put in (the form, a residency answer, the scene's
// mouse handlers) is taken out again.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "gui/support/WidgetDrawFixture.h"
#include "gui/textureviewer/SceneMouse.h"
#include "gui/textureviewer/TextureFacts.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/textureviewer/TextureViewerForm.h"

namespace viewertest {

using testsupport::Rgba;

class ViewerFixture : public widgettest::WidgetDrawFixture {
protected:
    void TearDown() override {
        SetTextureViewerForm(nullptr);
        SetResidencyQuery(nullptr);
        SetSceneMouseHandlers({});
        if (!textures_.empty()) glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        WidgetDrawFixture::TearDown();
    }

    // A texture of the target made with glTexImage2D (or 3D), level 0 only.
    GLuint MakeTexture(GLenum internalFormat, int w, int h, GLenum format, GLenum type, const void* texels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, format, type, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(name);
        return name;
    }
    // RGBA8, texels bottom row first.
    GLuint MakeRgbaTexture(int w, int h, const std::vector<Rgba>& texels) {
        return MakeTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    // Deleted with the others.
    void Own(GLuint name) { textures_.push_back(name); }

    std::shared_ptr<TextureViewerControl> AddViewer(GLuint texture, int top, int left, int w, int h) {
        auto viewer = std::make_shared<TextureViewerControl>("Viewer", top, left, w, h);
        viewer->texture = texture;
        root->AddChild(viewer);
        return viewer;
    }

    // A form made the program's viewer form whose large picture is a viewer
    // of the root, placed on its own.
    std::shared_ptr<TextureViewerForm> MakeFormWithPicture(GLuint texture, int top, int left, int w, int h) {
        auto form = std::make_shared<TextureViewerForm>("TextureViewerForm", 40, 40, 200, 200);
        SetTextureViewerForm(form);
        form->pictureTexture = AddViewer(texture, top, left, w, h);
        form->pictureTexture->keepSize = true;
        return form;
    }

    static void MouseOver(const std::shared_ptr<TextureViewerControl>& viewer, double x, double y) {
        MouseEventArgs e(viewer->left + x, viewer->top + y, 0);
        viewer->OnMouseMove(e);
        Control::SetMouseOver(viewer);
    }

private:
    std::vector<GLuint> textures_;
};

}  // namespace viewertest
