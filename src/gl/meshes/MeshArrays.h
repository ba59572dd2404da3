#pragma once
// GL state shared by everything that draws mesh objects.
#include <array>
#include <cstdint>

#include "foundation/text/Color.h"

namespace GL {

// Ends each polygon in the index lists of mesh objects.
constexpr std::uint32_t MeshRestartIndex = 0xFFFFFFFFu;

// Mesh objects are drawn between these two: the client vertex-array state is
// pushed, the vertex and normal arrays enabled, and primitive restart turned
// on with MeshRestartIndex.
void BeginMeshArrays();
void EndMeshArrays();

// "SolidColor" uniform of the program in use and the fixed-function colour,
// both from the colour's four bytes divided by 255.
void SetMeshSolidColor(const Color& color);

// Only the "SolidColor" uniform: set on the catalogue program in use or,
// without one, on the raw program the drawing code made current; with
// neither, nothing is set.
void SetSolidColorUniform(const std::array<float, 4>& rgba);

}  // namespace GL
