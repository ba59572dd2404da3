#pragma once
// The built-in pictures of the alignment tools and the picture button
// they all use: four default-font lines wide, three high, one picture in
// both states, a caption and a tooltip.
#include <memory>

#include "foundation/text/String.h"

class PictureButton;
class PictureToggleButton;

constexpr int TranslatePicture = 149;
constexpr int AnatomyPicture = 150;
constexpr int ResizeSidePicture = 151;
constexpr int ResizeEndPicture = 152;
constexpr int ImagesPicture = 153;
constexpr int ZoomInPicture = 160;
constexpr int ZoomOutPicture = 161;
constexpr int TrackPicture = 164;
constexpr int ReorientPicture = 168;
constexpr int ResetPicture = 170;
constexpr int CancelPicture = 172;
constexpr int ClosePicture = 178;
constexpr int RotatePicture = 270;

std::shared_ptr<PictureButton> MakeAlignmentButton(const char* name, int picture, const char* caption,
                                                   const char* tooltip);
std::shared_ptr<PictureToggleButton> MakeAlignmentToggle(const char* name, int picture, const char* caption,
                                                         const char* tooltip);
// Four default-font line heights.
int AlignmentControlWidth();
