#pragma once
// The voxel buffer of a loaded series: allocated once, at its final size,
// zeroed, and written slice by slice afterwards. Fresh pages from the system
// are zero already, so no pass writes the zeros; the copy that follows is
// the first touch of each page.
namespace itk {
template <typename TPixel, unsigned int VImageDimension> class Image;
}

// Allocates the buffer of `volume`, whose regions are set, with every voxel
// 0. Throws what itk::Image::Allocate throws when no memory is to be had.
void AllocateZeroedVolume(itk::Image<float, 3>& volume);
