// The viewer control's size, mouse handlers and the mapping of its events
// to the scene. Drawing is in TextureViewerDraw.cpp.
#include "gui/textureviewer/TextureViewerControl.h"

#include <algorithm>

#include "foundation/text/VectorText.h"
#include "gl/view/Viewport.h"
#include "gui/textureviewer/TextureFacts.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "gui/widgets/TextBox.h"
#include "platform/window/GLWindow.h"

TextureViewerControl::TextureViewerControl(String controlName, int topValue, int leftValue, int widthValue,
                                           int heightValue)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue) {}

TextureViewerControl::~TextureViewerControl() = default;

std::optional<TextureFacts> TextureViewerControl::RecordTextureFacts(std::uint32_t name) {
    if (!IsResidentTexture(name)) return std::nullopt;
    const TextureFacts facts = QueryTextureFacts(name);
    textureWidth = facts.width;
    textureHeight = facts.height;
    textureDepth = facts.depth;
    return facts;
}

// The base call comes first, so each early return leaves the control at the size it was given.
// Otherwise a 512x256 texture laid out at width 200 makes the control 200x100, and at width 800 it
// stops at 512x256.
void TextureViewerControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    if (keepSize) return;
    // Only a thread with a context can ask the driver; a layout on the mouse
    // input thread goes by the size the main thread recorded last.
    if (platform::GLWindow::IsContextCurrent() && !RecordTextureFacts(texture)) return;
    // Copied once, so the test, the aspect and the fit work on the same numbers even if the main
    // thread records a new size meanwhile.
    const int w = textureWidth, h = textureHeight;
    // A texture without a size has no aspect to keep.
    if (w <= 0 || h <= 0) return;
    const float aspect = float(h) / float(w);
    const int fitted = std::min(widthValue, w);
    SetWidth(fitted);
    SetHeight(int(float(fitted) * aspect));
}

void TextureViewerControl::PictureSize(double& qw, double& qh) {
    const glm::dvec2 size = FitSizeKeepingAspect(glm::dvec2(textureWidth.load(), textureHeight.load()),
                                                 glm::dvec2(width.load(), height.load()));
    qw = size.x;
    qh = size.y;
}

// Offsets are divided by the size of the picture, not of the control, because the picture may fill
// only part of it. With the control's left at 50 and a picture 200 wide, a mouse at x = 150 is
// halfway across and lands at half of GL::ScaledCellWidth.
MouseEventArgs TextureViewerControl::ToSceneEvent(const MouseEventArgs& e) {
    double qw = 0, qh = 0;
    PictureSize(qw, qh);
    MouseEventArgs scene = e;
    scene.x = (e.x - left) / qw * GL::ScaledCellWidth;
    scene.y = (e.y - top) / qh * GL::ScaledCellHeight;
    return scene;
}

void TextureViewerControl::PassToScene(MouseEventArgs& e, SceneHandler handler) {
    if (e.consumed) return;
    // This local copy must outlive the call, since `pass` refers into it. It also keeps the
    // handler alive if another thread replaces the set while it runs.
    const SceneMouseHandlers handlers = GetSceneMouseHandlers();
    const auto& pass = handlers.*handler;
    if (!pass) return;
    // The handler works on a moved copy, so the caller's event keeps its own coordinates and takes
    // back just the consumed flag.
    MouseEventArgs scene = ToSceneEvent(e);
    pass(scene);
    e.consumed = scene.consumed;
}

void TextureViewerControl::OnMouseMove(MouseEventArgs& e) {
    // Recorded before the event is passed on, so the position is updated even when the event is
    // already consumed or no scene handler is set.
    mouseX = float(e.x - left);
    mouseY = float(e.y - top);
    PassToScene(e, &SceneMouseHandlers::onMouseMove3D);
}

void TextureViewerControl::OnRightDrag(MouseEventArgs& e) { PassToScene(e, &SceneMouseHandlers::onRightDrag3D); }

void TextureViewerControl::OnMouseWheel(MouseEventArgs& e) { PassToScene(e, &SceneMouseHandlers::onMouseWheel3D); }

void TextureViewerControl::OnLeftClick(MouseEventArgs& e) {
    if (const std::shared_ptr<TextureViewerForm> form = GetTextureViewerForm()) {
        // Read once, so the form's text and its large picture get the same name even if the field
        // changes in between.
        const std::uint32_t name = texture;
        form->textTextureID->SetText(String(unsigned(name)));
        form->pictureTexture->texture = name;
    }
    // The click counts as handled even when there is no form to show the texture in.
    e.consumed = true;
}
