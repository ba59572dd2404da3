#pragma once
// Which slice orientation a series is loaded in when its images disagree
// (a localiser among axial slices, two stacks in one series): the most
// common direction, ties going to the matrix that comes first element by
// element, so the choice never depends on the order of filing.
#include <vector>

#include "import/tree/ImportDicomImage.h"

// The winning direction of `images`' directions; the zero matrix without images.
ImportDicomImage::Matrix3 VoteDirection(const std::vector<ImportDicomImage::Matrix3>& directions);

// Drops every image whose direction differs from `direction` in any element.
void KeepDirection(std::vector<ImportDicomImage::Pointer>& images, const ImportDicomImage::Matrix3& direction);
