#pragma once
// The erosion of a 0/1 image by the ellipsoid of vtkImageContinuousErode3D,
// computed as a thresholded distance transform: a voxel keeps its value
// unless a 0 voxel of the image lies within the kernel's ellipsoid about
// it. VTK's filter takes the minimum over every kernel voxel for every
// image voxel, which for a thick wall (a 50³ kernel) on a CT volume takes
// minutes; this takes three passes of one kernel row each.
//
// VTK stays in the .cpp: callers include vtkImageData.h and vtkSmartPointer.h.
#include <glm/vec3.hpp>

class vtkImageData;
template <class T>
class vtkSmartPointer;

// The same voxels as vtkImageContinuousErode3D with this kernel size on a
// one-component image whose values are all 0 or 1 (as a threshold makes
// them). Null when the kernel's ellipsoid has no exact integer form here or
// the image is not of that kind: the caller then runs VTK's filter.
vtkSmartPointer<vtkImageData> ErodeByEllipsoid(vtkImageData* binary, glm::ivec3 kernelSize);
