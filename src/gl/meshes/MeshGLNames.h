#pragma once
// The GL names behind one drawn mesh. Vertex arrays live only in the render
// context on the main thread, so names released on another thread (a loader
// dropping the last reference to a mesh, say) are deleted by a render task.
#include <array>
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
// no maker was recorded, and a context is current); otherwise posts their
// deletion to the render task queue. Never call it while holding a lock
// that a render task may take: a post waits for a running drain.
void ReleaseMeshGLNames(const MeshGLNames& names);
