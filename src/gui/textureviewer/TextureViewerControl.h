#pragma once
// A control that draws one OpenGL texture, given by its name, as large as
// fits its rectangle at the texture's aspect, anchored at the top-left
// corner. Depth and multisample textures are drawn through the shared
// viewer programs; a 3D texture shows its middle slice. The large picture
// of the texture viewer form also applies the form's toggles (blending,
// one channel as grey, vertical flip, rectangle addressing) and shows the
// texel under the mouse as its tooltip. Without the keep-size flag the
// control takes the texture's aspect when laid out, so a thumbnail is never
// wider than its texture. A click shows the texture in the form's large
// picture; moves, right drags and wheel turns go on to the scene's 3D
// handlers (SceneMouse.h) as if made over the whole GUI screen.
//
// Threads: drawing runs on the main thread; the mouse handlers on the mouse
// input thread, which has no context. Every field is an atomic: the texture
// size is recorded on the main thread and read by the handlers, which map
// positions with it; layouts on the mouse input thread size by the recorded
// size too, as only the main thread can ask the driver.
#include <atomic>
#include <cstdint>
#include <optional>

#include "gui/controls/Control.h"
#include "gui/textureviewer/SceneMouse.h"

struct TextureFacts;

class TextureViewerControl : public Control {
public:
    TextureViewerControl(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~TextureViewerControl() override;

    // Without the keep-size flag and for a resident texture: the width is
    // the smaller of the given one and the texture's, the height follows at
    // the texture's aspect; the given height is not used.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;

    // The event with its position moved from the drawn picture to the whole
    // GUI screen.
    MouseEventArgs ToSceneEvent(const MouseEventArgs& e);
    // The size of the drawn picture: the texture's aspect inside the
    // control, by the recorded texture size.
    void PictureSize(double& qw, double& qh);

    // Level 0 as last queried.
    std::atomic<std::int32_t> textureWidth{0};
    std::atomic<std::int32_t> textureHeight{0};
    std::atomic<std::int32_t> textureDepth{0};
    // From the control's top-left corner, at the last move.
    std::atomic<float> mouseX{0};
    std::atomic<float> mouseY{0};
    // 0 shows nothing.
    std::atomic<std::uint32_t> texture{0};
    std::atomic<bool> keepSize{false};

private:
    // For a resident texture `name`: asks the driver for level 0, records
    // its size for the mouse handlers and answers the facts. Nothing for any
    // other name, and then nothing is recorded. Main thread, render context
    // current.
    std::optional<TextureFacts> RecordTextureFacts(std::uint32_t name);

    using SceneHandler = std::function<void(MouseEventArgs&)> SceneMouseHandlers::*;

    // An event nobody consumed goes, moved to the GUI screen, to that scene
    // handler when it is set; the handler's verdict on it comes back.
    void PassToScene(MouseEventArgs& e, SceneHandler handler);
};
