/*
 * Keeps named offscreen framebuffers, each with `count` colour textures and as many depth-stencil
 * textures, in a registry that owns them. Get() returns the framebuffer of a name when its count
 * and size still fit and otherwise has Make() build a replacement. Callers receive weak pointers,
 * which expire once a replaced framebuffer has no other owner. To draw, Bind() comes first, then
 * SelectBuffer() picks a colour and depth pair, and BindDefault() returns to the window; the
 * colour and depth textures can afterwards be bound or drawn as quads.
 */
#include "gl/textures/FrameBufferObject.h"

#include <algorithm>
#include <mutex>

#include "foundation/logging/Log.h"
#include "gl/textures/FramebufferStatus.h"
#include "gl/window/GLState.h"
#include "gl/view/PixelQuad.h"
#include "gl/window/ThreadContract.h"

namespace {

struct RegistryState {
    std::recursive_mutex lock;
    FrameBufferObject::RegistryMap framebuffers;
};

// Lives until the process ends and is never destroyed: the framebuffers in
// it must not be deleted after the render context is gone.
RegistryState& TheRegistry() {
    static RegistryState* const registry = new RegistryState();
    return *registry;
}

// The textures have a single mipmap level. GL's default minifying filter expects a full mipmap
// chain and would make them incomplete for sampling, so the filter must be set.
void SetAttachmentParameters(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

std::weak_ptr<FrameBufferObject> FrameBufferObject::Get(const String& name, int count, int width, int height) {
    CHECK_MAIN_THREAD();
    RegistryState& registry = TheRegistry();
    // Make() takes the same lock again while this one is held, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> hold(registry.lock);
    const auto found = registry.framebuffers.find(name);
    if (found == registry.framebuffers.end()) {
        Log("Creating FBO: " + name + " C=" + String(count) + " W=" + String(width) + " H=" + String(height) +
            " Type=" + String(int(GL_TEXTURE_2D)));
        return Make(name, count, width, height);
    }
    const std::shared_ptr<FrameBufferObject>& existing = found->second;
    // The entry can be null, because Find() adds an empty one for a name it does not know. A
    // change of size, say from 800 x 600 to 1024 x 768, fails this test and leads to a new
    // framebuffer under the same name.
    if (existing && existing->count == count && existing->width == width && existing->height == height &&
        existing->target == GL_TEXTURE_2D)
        return existing;
    return Make(name, count, width, height);
}

std::weak_ptr<FrameBufferObject> FrameBufferObject::Make(const String& name, int count, int width, int height) {
    CHECK_MAIN_THREAD();
    auto framebuffer = std::make_shared<FrameBufferObject>();
    framebuffer->Create(count, width, height);
    framebuffer->name = name;
    RegistryState& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> hold(registry.lock);
    // Overwriting the entry drops the registry's hold on the previous framebuffer. If that was the
    // last owner, its destructor deletes the GL objects right here, so the context must be
    // current.
    registry.framebuffers[name] = framebuffer;
    return framebuffer;
}

std::weak_ptr<FrameBufferObject> FrameBufferObject::Find(const String& name) {
    RegistryState& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> hold(registry.lock);
    // The [] operator inserts an empty entry for an unknown name, so the caller gets an expired
    // pointer and the name appears in RegistryNames() from then on.
    return registry.framebuffers[name];
}

FrameBufferObject::RegistryMap FrameBufferObject::Registry() {
    RegistryState& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> hold(registry.lock);
    // The copy shares ownership: while it exists, a framebuffer replaced in the registry stays
    // alive, and dropping the copy may be what deletes it.
    return registry.framebuffers;
}

std::vector<String> FrameBufferObject::RegistryNames() {
    RegistryState& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> hold(registry.lock);
    std::vector<String> names;
    names.reserve(registry.framebuffers.size());
    for (const auto& entry : registry.framebuffers) names.push_back(entry.first);
    return names;
}

FrameBufferObject::~FrameBufferObject() {
    if (id != 0) glDeleteFramebuffers(1, &id);
    // The textures of a framebuffer that proved incomplete are GL objects
    // all the same.
    if (!colorTextures.empty()) glDeleteTextures(GLsizei(colorTextures.size()), colorTextures.data());
    if (!depthTextures.empty()) glDeleteTextures(GLsizei(depthTextures.size()), depthTextures.data());
}

void FrameBufferObject::Create(int pairs, int w, int h) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    count = std::max(0, pairs);
    target = GL_TEXTURE_2D;
    complete = GLEW_EXT_framebuffer_object;
    if (!complete) return;
    // Stored before the size check, so that repeated Get() calls with 0 x 0 match this entry
    // instead of making another; the first call with a real size no longer matches and builds the
    // framebuffer.
    width = w;
    height = h;
    // A window not laid out yet reports 0 × 0; textures of no size make a
    // framebuffer some drivers crash on, so none is made until it has a size.
    if (width <= 0 || height <= 0) {
        Log("FrameBufferObject: no framebuffer of " + String(width) + " x " + String(height));
        Log("DANGER DANGER DANGER!");
        complete = false;
        return;
    }
    colorTextures.assign(std::size_t(count), 0);
    depthTextures.assign(std::size_t(count), 0);

    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    // Every attachment is checked, also after an earlier one failed, so
    // that the log names each reason.
    glGenTextures(count, colorTextures.data());
    // Colour textures accumulate on attachment points 0, 1 and so on, so each check covers the
    // ones attached so far. CheckStatus() stands left of the && so that it still runs after a
    // failure.
    for (int i = 0; i < count; ++i) {
        glBindTexture(target, colorTextures[i]);
        SetAttachmentParameters(target);
        // The null pointer reserves storage without filling it; the contents are undefined until
        // something is drawn or cleared.
        glTexImage2D(target, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, target, colorTextures[i], 0);
        complete = CheckStatus() && complete;
    }
    glGenTextures(count, depthTextures.data());
    // There is only one depth-stencil attachment point, so each texture displaces the one before.
    // With a count of 2, texture 1 is still attached at the end, and SelectBuffer(0) has to put
    // texture 0 back.
    for (int i = 0; i < count; ++i) {
        glBindTexture(target, depthTextures[i]);
        SetAttachmentParameters(target);
        glTexImage2D(target, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, target, depthTextures[i], 0);
        complete = CheckStatus() && complete;
    }
    if (!complete) {
        Log("DANGER DANGER DANGER!");
        glDeleteFramebuffers(1, &id);
        // Zero keeps the destructor from deleting the framebuffer a second time. The textures stay
        // in their lists and are deleted there.
        id = 0;
    }
    // The default framebuffer is bound whatever was bound before, so a caller drawing into another
    // one must bind it again.
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
}

bool FrameBufferObject::CheckStatus() {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    Log("There was an error generating the proper framebuffer.");
    Log(GL::FrameBufferObjectStatusText(status) + String(unsigned(status)));
    return false;
}

void FrameBufferObject::Bind() const {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    glBindFramebuffer(GL_FRAMEBUFFER, id);
}

void FrameBufferObject::BindDefault() {
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    // The draw buffer is part of the bound framebuffer's state, so this must follow the bind.
    glDrawBuffer(GL::DefaultDrawBuffer);
}

// Acts on whichever framebuffer is bound, so Bind() must come first. A mask of 0 keeps the earlier
// contents, for drawing on top of them.
void FrameBufferObject::SelectBuffer(int i, GLbitfield mask, float depth) const {
    // The list is empty when creation stopped early, else it holds count textures.
    if (i < 0 || std::size_t(i) >= depthTextures.size()) return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, target, depthTextures[i], 0);
    // Only this colour attachment receives drawing and the clear below; the other colour textures
    // keep their contents.
    glDrawBuffer(GL_COLOR_ATTACHMENT0 + i);
    if (mask != 0) {
        glClearDepth(depth);
        glClear(mask);
    }
}

// Binds to the texture unit that is active at the time. An index outside the list leaves the
// previous binding in place.
void FrameBufferObject::BindTexture(GLenum target, const std::vector<GLuint>& textures, int i) {
    if (i < 0 || std::size_t(i) >= textures.size()) return;
    glBindTexture(target, textures[i]);
}

void FrameBufferObject::BindColorTexture(int i) const {
    BindTexture(target, colorTextures, i);
}

void FrameBufferObject::BindDepthTexture(int i) const {
    BindTexture(target, depthTextures, i);
}

// The quad is drawn with the caller's current GL state; w and h are the size of the quad and need
// not equal the texture's.
void FrameBufferObject::DrawColorTexture(int i, int w, int h) const {
    BindColorTexture(i);
    GL::DrawPixelQuad(w, h);
}

void FrameBufferObject::DrawDepthTexture(int i, int w, int h) const {
    BindDepthTexture(i);
    GL::DrawPixelQuad(w, h);
}
