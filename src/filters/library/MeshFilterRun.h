#pragma once
// The run the two isosurface mesh filters share: the input's masked working
// copy turned into a mesh (an isosurface, or a hollow shell for the mesh
// export), placed in the input's frame and attached to an element of the
// input's own element group in the chosen colour. VTK stays in the .cpp.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "filters/registry/FilterInterface.h"
#include "volume/data/BasicVolumeTexture.h"

// The mesh export's erosion kernel: per axis, twice the wall thickness over
// the voxel spacing, truncated toward zero, plus one, and raised to at
// least 2. It is the diameter in voxels of the ellipsoid that erodes the
// inside, which takes away about its radius: the wall comes out the
// thickness asked for. (The voxel more makes up for the even kernel's
// reach, a voxel short on one side, and for the inner skin's lying a tenth
// of a voxel into the wall.)
glm::ivec3 ErosionKernel(double wallMillimetres, const glm::dvec3& spacing);

// Mesh points, in the image's millimetres (origin 0), into the volume's
// frame: h + L(p - h), with h half the physical size and L's rows the
// model matrix's elements 0-2, 4-6 and 8-10; halfVoxel adds s/2 to p first
// (the shell's points sit half a voxel off the isosurface's).
glm::dmat4 MeshPlacement(const BasicVolumeTexture& volume, bool halfVoxel);

// The export's message when the input gives no surface (in the filter's
// error box, "Filter Error").
constexpr const char* NothingToExport =
    "No voxel of the input reaches the isosurface value, or every voxel does: nothing to export.";

// Whether the volume's voxels lie on both sides of the value, the border of
// zeros the pipeline adds counting as below a positive value: whether a
// surface can exist. True for a volume without voxels in memory.
bool HasVoxelsOnBothSides(const BasicVolumeTexture& volume, double isoValue);

struct MeshFilterSettings {
    // Read from the parameters; wallMillimetres < 0 makes an isosurface.
    double isoValue = 0.1;
    bool largestOnly = true;
    double wallMillimetres = -1.0;
    String colourHex;
};

// The whole run of either filter. Nothing without an input; the
// more-than-one-component message; nothing (and no log line) when the
// surface is empty, and for the export NothingToExport in the error box.
void RunMeshFilter(const ParameterMap& parameters, const MeshFilterSettings& settings);
