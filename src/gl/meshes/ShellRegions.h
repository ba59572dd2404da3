#pragma once
// The hollow shell's solid wall, kept whole: of the voxels at or above the
// iso value (the wall, once the eroded core has been taken away), only the
// largest connected region remains above it, so the marching cubes then
// gives that region's whole boundary, its outer skin and its inner skins
// together. Choosing among the surface's pieces instead would keep one
// skin of a two-skin wall: a solid body, not a hollow one.
//
// Regions join across faces (6 neighbours). Two that touch only along an
// edge or at a corner stay apart, as marching cubes mostly keeps them (a
// lung's speckle near its wall): the dropped one's voxels go below the
// value there too, which can only cut such a thread. The surface stays
// closed: the padded image's contour is closed whatever its values.
//
// Cavities of the kept wall (regions of voxels below the value, joined
// across faces, that do not reach the image's border) smaller than
// `smallestCavityKept` voxels are filled: a scan's noise leaves single
// voxels below the value inside the tissue, and each would become a closed
// bubble of its own in the printed wall. The hollows the erosion made and
// the body's own large cavities stay.
//
// VTK stays in the .cpp: callers include vtkImageData.h.
#include <cstdint>

class vtkImageData;

struct ShellRegionCount {
    std::int64_t regions = 0;
    // Voxels of the region kept.
    std::int64_t keptVoxels = 0;
    // Cavities filled.
    std::int64_t filledCavities = 0;
};

// Lowers every wall voxel outside the largest region below the iso value,
// then raises the voxels of its small cavities to it, in place, on a
// one-component image of floats or doubles. Nothing for other images.
ShellRegionCount KeepLargestSolidRegion(vtkImageData* image, double isoValue, std::int64_t smallestCavityKept = 0);
