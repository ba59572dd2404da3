#pragma once
// A panel showing one of the headset's views, a GL texture drawn upright
// (its first row at the panel's bottom edge) and fitted into the panel
// keeping its aspect ratio, tinted and faded as the GUI is. A texture that
// is missing or unusable draws nothing, so only the panel's background
// shows. Without the stretch flag the panel takes the texture's size (at
// most the width it is given); with it, it keeps the bounds a layout gives.
//
// Threads: the owner writes the two fields on the main thread; drawing runs
// there too. SetBounds asks the driver about the texture only while not
// stretched and with a current render context (a layout on the mouse input
// thread has none).
#include <GL/glew.h>

#include <atomic>

#include "gui/controls/Control.h"

class EyeViewerControl : public Control {
public:
    // Texture 0, not stretched, shown, children not clipped.
    EyeViewerControl(String name, int topValue, int leftValue, int widthValue, int heightValue);

    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;

    std::atomic<GLuint> texture{0};
    std::atomic<bool> stretch{false};
};
