#pragma once
// Mesh depth peeling with one pass over the geometry. Every fragment the
// scene's meshes draw goes into a list for its pixel, and a full-screen pass
// sorts each list's first four fragments in the peel's order. Then one
// full-screen pass per layer picks what a peel pass would keep, the first of
// them behind the previous layer; the rare pixel where none of the four is
// behind it (coinciding surfaces) is handed to a point draw that walks its
// whole list. The layers come out as the four-pass peel makes them, while
// the meshes are sent once instead of once per layer (on a software
// rasteriser sending them is most of the cost).
//
// The capture gives up, and the caller peels layer by layer, when a draw
// of the scene used a program of its own (it draws into every layer by
// itself) or when the scene needs more nodes than the lists may hold
// (256 MiB of them).
//
// Main thread, render context current; the GL objects are let go of as
// shared objects.
#include <GL/glew.h>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <functional>

class PeelFragmentList {
public:
    PeelFragmentList() = default;
    ~PeelFragmentList();
    PeelFragmentList(const PeelFragmentList&) = delete;
    PeelFragmentList& operator=(const PeelFragmentList&) = delete;

    // Draws the meshes once into the lists of a width x height viewport of
    // the framebuffer, which holds the layers' initial content: its depth
    // test (left as the caller set it) drops nothing that a layer would
    // keep, and it is neither drawn to nor changed. Then sorts the lists'
    // first fragments. False when the scene cannot be captured; the lists
    // are then not to be resolved.
    bool Capture(GLuint framebuffer, std::int32_t width, std::int32_t height, const glm::dmat4& sceneMatrix,
                 const std::function<void(const glm::dmat4&)>& meshes);
    // Writes one layer into the bound framebuffer over (0, 0, width,
    // height) with depth test GL_LESS: the first layer from every fragment,
    // a later one from those behind the previous layer's depth image.
    void Resolve(GLuint previousLayerDepth, std::int32_t width, std::int32_t height);

    std::int64_t GetCapacity() const { return capacity; }
    // The fragments the last capture drew, also those past the capacity.
    std::int64_t GetLastCount() const { return lastCount; }
    // Makes the next capture start with room for this many nodes (tests
    // use it to see the lists grow).
    void Reserve(std::int64_t nodes);

private:
    // One capture into the lists as they are: the number of fragments and
    // whether any sample of another program passed.
    struct Outcome {
        std::int64_t fragments = 0;
        bool foreignSamples = false;
    };
    Outcome Draw(GLuint framebuffer, std::int32_t width, std::int32_t height, const glm::dmat4& sceneMatrix,
                 const std::function<void(const glm::dmat4&)>& meshes);
    void Allocate(std::int32_t width, std::int32_t height);
    // Puts each pixel's first four fragments in the peel's order into
    // firstFour.
    void Sort(GLuint framebuffer, std::int32_t width, std::int32_t height);
    // The lists, the sorted fragments and the deferred pixels on the
    // bindings the programs name, and off them again.
    void BindLists() const;
    static void UnbindLists();

    // Per pixel: the newest node of its list; its first four in the peel's
    // order.
    GLuint heads = 0;
    GLuint firstFour = 0;
    GLuint links = 0;
    GLuint surfaces = 0;
    GLuint counter = 0;
    // The pixels a layer pass left to a walk of the whole list (x and y in
    // 16 bits each), and the point draw over them, whose count the pass
    // increments.
    GLuint deferredPixels = 0;
    GLuint deferredDraw = 0;
    std::int32_t headWidth = 0;
    std::int32_t headHeight = 0;
    std::int64_t capacity = 0;
    std::int64_t wantedCapacity = 0;
    std::int64_t lastCount = 0;
};
