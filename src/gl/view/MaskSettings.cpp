#include "gl/view/MaskSettings.h"

// Everything outside a mask is hidden until the mask tool is opened, which
// sets its own opacity for editing.
std::atomic<float> MaskOpacity{0.0f};
std::atomic<Color> MaskEdgeColor{Color(0, 0, 0, 255)};
