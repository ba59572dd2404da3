// The document's frame: the per-frame update and the drawing of the capture
// picture, the overlay picture below the scene or over the GUI, the GUI,
// the hover label and the caption, or of the VR mirror view instead; and
// over either, while a headset has lost tracking, a line that says so. Main
// thread, render context current.
//
// The hover label and the caption are drawn over the window, over the GUI's
// composite, not into the GUI framebuffer: both lie over every form either
// way, and the caption, drawn every frame, would otherwise make the GUI
// framebuffer's clear and composite run in every frame, also when no form
// is shown (HeadControlDraw.cpp skips both then). Their areas are known
// before they are drawn, so the composite under them goes first and the
// rest of it, which waits for whether the GUI drew anything, after them
// (HeadControl::DrawGuiFramebufferUnder): a rasteriser that has to finish
// the frame to answer then need not start again for the caption.
#include <GL/glew.h>

#include <cmath>
#include <mutex>
#include <string>

#include "anatomy/scene/DataSynk.h"
#include "app/document/ControlMap.h"
#include "app/document/DocumentControls.h"
#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "capture/input/CaptureBase.h"
#include "capture/screenshots/Screenshot.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureHandle.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "volume/elements/Element.h"
#include "volume/elements/HighlightText.h"
#include "volume/set/VolumeTexture.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/runtime/VRWrapper.h"

namespace {

const char* const kCaption = "Velkora Viewer";

const char* const kOverlayVertexSource = R"(#version 430 compatibility
out vec2 UV;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    UV = gl_MultiTexCoord0.xy;
}
)";

// Dark texels become transparent; any texel that is not nearly black is at
// least Strength opaque.
const char* const kOverlayFragmentSource = R"(#version 430 compatibility
in vec2 UV;
uniform sampler2D CaptureImage;
uniform float Strength = 0.0;
uniform float Opacity = 1.0;
out vec4 FragColor;
void main() {
    vec4 texel = texture(CaptureImage, UV);
    float alpha = min(texel.r + texel.g + texel.b, 1.0);
    if (alpha > 0.01) alpha = max(Strength, alpha);
    FragColor = vec4(texel.rgb, Opacity * alpha);
}
)";

// Built on the first overlay drawn and kept for the rest of the run.
std::once_flag overlayProgramOnce;
std::shared_ptr<glShader> OverlayProgram;

bool IsDrawable(const OverlaySettings& overlay) { return overlay.OverlayImage && overlay.OverlayImage->GetId() != 0; }

// A textured quad in the current 2D projection (y down): (x0, y0) shows
// t = t0 and (x1, y1) t = t1.
void DrawTexturedQuad(double x0, double y0, double x1, double y1, double t0, double t1) {
    glBegin(GL_QUADS);
    glTexCoord2d(0, t0);
    glVertex2d(x0, y0);
    glTexCoord2d(1, t0);
    glVertex2d(x1, y0);
    glTexCoord2d(1, t1);
    glVertex2d(x1, y1);
    glTexCoord2d(0, t1);
    glVertex2d(x0, y1);
    glEnd();
}

void SetSwizzle(GLint red, GLint green, GLint blue, GLint alpha) {
    const GLint swizzle[4] = {red, green, blue, alpha};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

constexpr int kCaptionX = 5;
constexpr int kCaptionAboveBottom = 25;

// The headset's notice stands a line and a half above the caption.
int HeadsetNoticeTop() {
    const int line = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    return GL::CellHeight - kCaptionAboveBottom - line - line / 2;
}

// A rectangle in the current cell, (x0, y0) to (x1, y1) in units of
// scaleX x scaleY pixels with y down from the cell's top, grown by margin
// units on every side, in window pixels with rows counted up from the
// bottom.
GL::ViewportRect AreaInCell(int x0, int y0, int x1, int y1, double scaleX, double scaleY, int margin) {
    const int left = int(std::floor((x0 - margin) * scaleX)), right = int(std::ceil((x1 + margin) * scaleX));
    const int top = int(std::floor((y0 - margin) * scaleY)), bottom = int(std::ceil((y1 + margin) * scaleY));
    return {GL::CellOrigin.x + left, GL::CellOrigin.y + GL::CellHeight - bottom, right - left, bottom - top};
}

}  // namespace

int GLDocument::CaptionAlpha(double elapsedSeconds) {
    if (elapsedSeconds > 1) return 128;
    return int(std::sqrt(std::sqrt(1 - elapsedSeconds) * 0.5 + 0.5) * 255);
}

String GLDocument::CaptionText(std::int32_t count, double elapsedSeconds) {
    String text = kCaption;
    if (elapsedSeconds <= 1) text += " (Screenshot Captured #" + std::to_string(count) + ")";
    return text;
}

void GLDocument::OnUpdate() {
    Element::MakeCrossSectionShaders();
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    VolumeTexture::SetCheckerboardOffset(VolumeTexture::CheckerboardOffsetForMouse(mouse.x, mouse.y));
    HoverLabel = GetHighlightText();

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (synk && SceneInput) synk->OnUpdate();
    Element::CreateElementFBO();

    if (const ControlPtr search = TheSearchForm.Get())
        if (const ControlPtr button = FindNamedControl(search, "CaptureButton"))
            button->disabled = ActiveCaptureDevice.Get() == nullptr;

    // The key form is shown only while neither the key-alignment form nor
    // the volume form is.
    if (SceneInput && !CaptureMode) {
        const ControlPtr key = TheKeyForm.Get(), keyAlign = TheKeyAlignForm.Get(), volume = TheVolumeForm.Get();
        if (key && keyAlign) key->hidden = !(keyAlign->IsHidden() && (!volume || volume->IsHidden()));
    }
}

void GLDocument::Draw() {
    const String notice = HeadsetNoticeText();
    if (VRMirror) {
        DrawVRMirror();
        // The mirror hides every form: the notice is the one line over it.
        if (!notice.empty()) DrawHeadsetNotice(notice);
        // The forms are hidden, not gone: the map says so while the mirror runs.
        WriteControlMapWhenAsked(*this);
        return;
    }
    if (!IsRemoteSession() && ShowCaptureOverlay) {
        GL::SetWindowProjection2D();
        const GL::MatrixGuard matrix;
        if (const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get()) device->DrawPicture();
    }
    const bool overlayDrawable = Overlay.Read([](const OverlaySettings& o) { return IsDrawable(o); });
    const bool overlayOnTop = Overlay.Read([](const OverlaySettings& o) { return o.OverlayOnTop; });
    if (overlayDrawable && !overlayOnTop) DrawOverlayImage();
    DrawScene();

    CreateGuiFramebuffer();
    HeadControl::Draw();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const CaptionLayer caption = NextCaption();
    const std::optional<HoverLabelLayer> label = HoverLabelToDraw();
    const auto drawLayersOverGui = [&] {
        if (label) DrawHoverLabelLayer(*label);
        DrawCaptionLayer(caption);
        if (!notice.empty()) DrawHeadsetNotice(notice);
    };
    if (overlayDrawable && overlayOnTop) {
        DrawGuiFramebuffer();
        // On top means over the forms too: the user lays a picture over the
        // whole window to compare it with what the window shows.
        DrawOverlayImage();
        drawLayersOverGui();
    } else {
        std::vector<GL::ViewportRect> areas;
        for (const auto area : {CaptionArea(caption), label ? HoverLabelArea(*label) : std::nullopt,
                                notice.empty() ? std::nullopt : HeadsetNoticeArea(notice)})
            if (area) areas.push_back(*area);
        DrawGuiFramebufferUnder(areas, drawLayersOverGui);
    }
    WriteControlMapWhenAsked(*this);
}

void GLDocument::DrawScene() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !TheKeyAlignForm.Get() || !TheVolumeForm.Get() || !SceneInput) return;
    const GL::MatrixGuard matrix;
    const ControlPtr opacity = TheOpacityForm.Get();
    const ControlPtr axialView = opacity ? FindNamedControl(opacity, "Button2D") : nullptr;
    if (axialView && !axialView->disabled) synk->OnDraw();
}

void GLDocument::DrawVRMirror() {
    GL::SetWindowProjection2D();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
    if (!wrapper) return;

    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const Color foreground = DefaultForegroundColor;
    glColor4ub(foreground.r, foreground.g, foreground.b, GuiOpacity);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);

    const double w = GL::WindowWidth / 2.0, h = GL::WindowHeight / 2.0;
    const auto quad = [&](int eye, double x, double y, double t0, double t1, bool alphaAsGrey) {
        glBindTexture(GL_TEXTURE_2D, wrapper->GetEyeTexture(eye));
        if (alphaAsGrey) SetSwizzle(GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_ONE);
        // t runs up the quad: t1 at its upper edge, t0 at its lower.
        DrawTexturedQuad(x, y + h, x + w, y, t0, t1);
        if (alphaAsGrey) SetSwizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    quad(-2, 0, 0, 0, 1, false);
    quad(-2, w, 0, 0, 1, true);
    quad(-1, 0, h, 0, 1, false);
    // The left eye's middle band of rows, as high as a quarter of the window.
    const double renderHeight = wrapper->GetRenderSize().second;
    const double margin = renderHeight > 0 ? (renderHeight - h) / (2 * renderHeight) : 0;
    quad(0, w, h, margin, 1 - margin, false);
}

void GLDocument::DrawOverlayImage() {
    const OverlaySettings overlay = Overlay.Copy();
    if (!overlay.OverlayEnabled) return;
    std::call_once(overlayProgramOnce, [] {
        OverlayProgram = std::make_shared<glShader>(kOverlayVertexSource, "", kOverlayFragmentSource);
    });
    GL::SetCellProjection2D();
    GL::ApplyCellViewport();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!IsDrawable(overlay) || !OverlayProgram || !OverlayProgram->IsLinked()) return;

    glEnable(GL_BLEND);
    const GLuint program = OverlayProgram->GetProgram();
    glUseProgram(program);
    CurrentProgramId = program;
    glUniform1f(glGetUniformLocation(program, "Strength"), overlay.OverlayStrength);
    glUniform1f(glGetUniformLocation(program, "Opacity"), overlay.OverlayOpacity);
    glUniform1i(glGetUniformLocation(program, "CaptureImage"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, overlay.OverlayImage->GetId());
    const double hw = overlay.OverlayScale * overlay.OverlayWidth * 0.5;
    const double hh = overlay.OverlayScale * overlay.OverlayHeight * 0.5;
    const double cx = overlay.OverlayCenterX, cy = overlay.OverlayCenterY;
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(cx - hw, cy - hh);
    glTexCoord2d(0, 1);
    glVertex2d(cx - hw, cy + hh);
    glTexCoord2d(1, 1);
    glVertex2d(cx + hw, cy + hh);
    glTexCoord2d(1, 0);
    glVertex2d(cx + hw, cy - hh);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    CurrentProgramId = 0;
}

std::optional<GLDocument::HoverLabelLayer> GLDocument::HoverLabelToDraw() const {
    if (!TheDataSynk.Get() || !ShowHoverLabel || !SceneInput || HoverLabel.empty() || !DefaultFont)
        return std::nullopt;
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    return HoverLabelLayer{HoverLabel, int(mouse.x), int(mouse.y)};
}

void GLDocument::DrawHoverLabel() {
    if (const std::optional<HoverLabelLayer> label = HoverLabelToDraw()) DrawHoverLabelLayer(*label);
}

void GLDocument::DrawHoverLabelLayer(const HoverLabelLayer& label) {
    // The GUI's projection: the cursor is in GUI units.
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    GL::ApplyCellViewport();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int lineHeight = DefaultFont->GetLineHeight();
    const Font::Lines lines = DefaultFont->SplitLines(label.label);
    for (std::size_t i = 0; i < lines.size(); ++i)
        DefaultFont->DrawTextBoxed(DefaultHighlightColor, label.cx + lineHeight,
                                   label.cy - lineHeight + int(i) * lineHeight, lines[i], Color(0, 0, 0, 255));
}

GLDocument::CaptionLayer GLDocument::NextCaption() {
    const double now = MonotonicMilliseconds();
    if (const std::int32_t count = GL::ScreenshotCounter; count != captionCount_) {
        captionCount_ = count;
        captionChangeTime_ = now;
    }
    const double elapsed = (now - captionChangeTime_) / 1000.0;
    // The caption fades on the clock, with no event to wake the loop.
    if (elapsed <= 1) FrameDemand::Request();
    return CaptionLayer{CaptionText(captionCount_, elapsed), CaptionAlpha(elapsed)};
}

void GLDocument::DrawCaption() { DrawCaptionLayer(NextCaption()); }

void GLDocument::DrawCaptionLayer(const CaptionLayer& caption) {
    GL::SetCellProjection2D();
    GL::ApplyCellViewport();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (DefaultFont)
        DefaultFont->DrawText(Color(128, 128, 128, std::uint8_t(caption.alpha)), kCaptionX,
                              GL::CellHeight - kCaptionAboveBottom, caption.text);
}

std::optional<GL::ViewportRect> GLDocument::CaptionArea(const CaptionLayer& caption) {
    if (!DefaultFont) return std::nullopt;
    const int top = GL::CellHeight - kCaptionAboveBottom;
    const int right = kCaptionX + DefaultFont->GetTextWidth(caption.text);
    return AreaInCell(kCaptionX, top, right, top + DefaultFont->GetLineHeight(), 1, 1,
                      DefaultFont->GetLineHeight());
}

String GLDocument::HeadsetNoticeText() {
    return GetVRWrapper() && IsHeadsetTrackingLost() ? String(kHeadsetLostTracking) : String();
}

void GLDocument::DrawHeadsetNotice(const String& text) {
    if (!DefaultFont) return;
    GL::SetCellProjection2D();
    GL::ApplyCellViewport();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DefaultFont->DrawTextBoxed(Color(255, 255, 255, 255), kCaptionX, HeadsetNoticeTop(), text,
                               Color(170, 30, 30, 255));
}

std::optional<GL::ViewportRect> GLDocument::HeadsetNoticeArea(const String& text) {
    if (!DefaultFont) return std::nullopt;
    const int top = HeadsetNoticeTop();
    const int right = kCaptionX + DefaultFont->GetTextWidth(text);
    return AreaInCell(kCaptionX, top, right, top + DefaultFont->GetLineHeight(), 1, 1,
                      DefaultFont->GetLineHeight());
}

std::optional<GL::ViewportRect> GLDocument::HoverLabelArea(const HoverLabelLayer& label) {
    if (!DefaultFont) return std::nullopt;
    const int lineHeight = DefaultFont->GetLineHeight();
    const Font::Lines lines = DefaultFont->SplitLines(label.label);
    // The boxes reach 2 units left of the text and 2 right of its end.
    const int left = label.cx + lineHeight - 2;
    const int right = label.cx + lineHeight + DefaultFont->GetMaxLineWidth(lines) + 2;
    const int top = label.cy - lineHeight;
    return AreaInCell(left, top, right, top + int(lines.size()) * lineHeight, GL::GetCellScaleX(),
                      GL::GetCellScaleY(), lineHeight);
}

void GLDocument::SetBounds(int /*top*/, int /*left*/, int /*width*/, int /*height*/) {
    if (const ControlPtr search = TheSearchForm.Get()) {
        search->width = GL::ScaledCellWidth.load();
        search->Relayout();
    }
    if (const ControlPtr information = TheInfoForm.Get()) information->Relayout();
}
