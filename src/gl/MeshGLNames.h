#pragma once
// The GL names behind one drawn mesh. Vertex arrays live only in the context
// that made them, so names released on another thread (a loader dropping
// the last reference to a mesh, say) wait until the thread that made them
// next draws meshes, and are deleted there.
#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>

struct MeshGLNames {
    std::uint32_t vertexArray = 0;
    std::array<std::uint32_t, 4> buffers{};
    // The thread whose context made the names; none when not recorded.
    std::thread::id owner{};

    bool Empty() const;
};

// Deletes the names at once when the calling thread may (it made them, or
// no maker was recorded, and a context is current); otherwise keeps them for
// the maker's next DeletePendingMeshGLNames.
void ReleaseMeshGLNames(const MeshGLNames& names);

// Deletes the names kept for the calling thread; called where meshes are
// uploaded and drawn. Does nothing without a current context.
void DeletePendingMeshGLNames();

// Names waiting for some thread (tests).
std::size_t PendingMeshGLNameCount();
