#pragma once
// Named off-screen framebuffers with pairs of RGBA16F colour and
// depth-stencil textures. A view asks for "its" framebuffer by name, count
// and size every frame and gets the existing one while nothing changed, or a
// new one after a resize. The registry holds the framebuffers; views keep
// weak pointers and lock them only while drawing.
//
// Framebuffers are not shared between contexts: all of this runs on the main
// thread with the render context current.
#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/text/String.h"

class FrameBufferObject {
public:
    using RegistryMap = std::map<String, std::shared_ptr<FrameBufferObject>>;

    // The framebuffer of that name when its count and size match; otherwise
    // a new one replaces it. The first for a name logs "Creating FBO: ...".
    static std::weak_ptr<FrameBufferObject> Get(const String& name, int count, int width, int height);
    // A new framebuffer entered under the name, replacing any entry.
    static std::weak_ptr<FrameBufferObject> Make(const String& name, int count, int width, int height);
    // The registered framebuffer; empty when there is none, in which case the
    // name is listed with no framebuffer from then on.
    static std::weak_ptr<FrameBufferObject> Find(const String& name);
    // A copy of the registry taken under its lock (the framebuffer viewer
    // lists names and textures from it).
    static RegistryMap Registry();
    // The registered names in the registry's order, copied under its lock.
    // Holds no framebuffer, so any thread may call it: a copy of the map
    // could end as the last owner of a replaced framebuffer on a thread
    // without a context, where its GL objects cannot be deleted.
    static std::vector<String> RegistryNames();

    FrameBufferObject() = default;
    ~FrameBufferObject();
    FrameBufferObject(const FrameBufferObject&) = delete;
    FrameBufferObject& operator=(const FrameBufferObject&) = delete;

    // Makes the textures and the framebuffer; the default framebuffer is
    // bound again afterwards. An incomplete framebuffer keeps id 0.
    void Create(int count, int width, int height);
    // Completeness of the framebuffer bound to GL_FRAMEBUFFER; the reason is
    // logged when it is incomplete.
    [[nodiscard]] static bool CheckStatus();

    // Binds this framebuffer; one with id 0 binds the window.
    void Bind() const;
    // Binds GL::DefaultFramebuffer and draws to GL::DefaultDrawBuffer.
    static void BindDefault();
    // With this framebuffer bound: attaches depth-stencil texture i, draws to
    // colour attachment i and, when mask is not 0, clears with it (the depth
    // cleared to `depth`). An index without a pair does nothing.
    void SelectBuffer(int i, GLbitfield mask, float depth) const;
    void BindColorTexture(int i) const;
    void BindDepthTexture(int i) const;
    // Binds the texture and draws it upright as a w × h quad (GL::DrawPixelQuad).
    void DrawColorTexture(int i, int w, int h) const;
    void DrawDepthTexture(int i, int w, int h) const;

    GLuint id = 0;
    std::vector<GLuint> colorTextures;
    std::vector<GLuint> depthTextures;
    std::int32_t count = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    GLenum target = GL_TEXTURE_2D;
    bool complete = false;
    String name;

private:
    static void BindTexture(GLenum target, const std::vector<GLuint>& textures, int i);
};
