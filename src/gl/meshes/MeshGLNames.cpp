#include "gl/meshes/MeshGLNames.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/window/GLWindow.h"

namespace {

void DeleteNow(const MeshGLNames& names) {
    if (glDeleteBuffers == nullptr || glDeleteVertexArrays == nullptr) return;
    for (GLuint buffer : names.buffers)
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    if (names.vertexArray != 0) glDeleteVertexArrays(1, &names.vertexArray);
}

}  // namespace

bool MeshGLNames::Empty() const {
    return vertexArray == 0 && std::all_of(buffers.begin(), buffers.end(), [](std::uint32_t b) { return b == 0; });
}

void ReleaseMeshGLNames(const MeshGLNames& names) {
    if (names.Empty()) return;
    const bool maker = names.owner == std::thread::id() || names.owner == std::this_thread::get_id();
    if (maker && platform::GLWindow::IsContextCurrent()) {
        DeleteNow(names);
        return;
    }
    // Without a recorded maker no other thread can be trusted with the
    // names: a vertex array name means something else in another context.
    if (names.owner == std::thread::id()) return;
    RenderTaskQueue::Post([names] { DeleteNow(names); }, "Delete Mesh Buffers");
}
