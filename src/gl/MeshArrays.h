#pragma once
// GL state shared by everything that draws mesh objects.
#include "foundation/Color.h"

namespace GL {

// Mesh objects are drawn between these two: the client vertex-array state is
// pushed, the vertex and normal arrays enabled, and primitive restart turned
// on with the index 0xFFFFFFFF that ends each polygon in the index lists.
void BeginMeshArrays();
void EndMeshArrays();

// "SolidColor" uniform of the program in use and the fixed-function colour,
// both from the colour's four bytes divided by 255.
void SetMeshSolidColor(const Color& color);

}  // namespace GL
