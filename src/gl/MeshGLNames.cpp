/*
 * Deletes OpenGL buffer and vertex array names on the thread recorded as their owner. A release
 * there with a context current deletes at once; otherwise the names join a mutex-guarded list,
 * which the owner empties through DeletePendingMeshGLNames. Names without an owner are deleted on
 * the spot or dropped, never queued.
 */
#include "gl/MeshGLNames.h"

#include <GL/glew.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/GLWindow.h"

namespace {

std::mutex pendingLock;
std::vector<MeshGLNames> pending;

bool CanDeleteHere() {
    // GLEW's function pointers are null until it has loaded them, so they are tested before use.
    return glDeleteBuffers != nullptr && glDeleteVertexArrays != nullptr &&
           platform::GLWindow::IsContextCurrent();
}

void DeleteNow(const MeshGLNames& names) {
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
    // A default thread id means no owner was recorded; the calling thread may then delete if it
    // can.
    const bool maker = names.owner == std::thread::id() || names.owner == std::this_thread::get_id();
    if (maker && CanDeleteHere()) {
        DeleteNow(names);
        return;
    }
    // Without a recorded maker no other thread can be trusted with the
    // names: a vertex array name means something else in another context.
    if (names.owner == std::thread::id()) return;
    std::lock_guard<std::mutex> guard(pendingLock);
    pending.push_back(names);
}

void DeletePendingMeshGLNames() {
    if (!CanDeleteHere()) return;
    const std::thread::id self = std::this_thread::get_id();
    std::vector<MeshGLNames> mine;
    {
        std::lock_guard<std::mutex> guard(pendingLock);
        // Moves this thread's entries to the tail: with owners A, B, A and A calling, B stays and
        // two are taken.
        auto split = std::stable_partition(pending.begin(), pending.end(),
                                           [self](const MeshGLNames& names) { return names.owner != self; });
        mine.assign(split, pending.end());
        pending.erase(split, pending.end());
    }
    // Deleted after the lock is released, so other threads can queue names during the GL calls.
    for (const MeshGLNames& names : mine) DeleteNow(names);
}

std::size_t PendingMeshGLNameCount() {
    std::lock_guard<std::mutex> guard(pendingLock);
    return pending.size();
}
