// The frame's pass order and the 2D pass: the slice through the click
// position into "BodyArea2D" with the cut structures, the drawings and the
// mask marker over it, the labels, and the composite over the window; and
// the same slice into a view's own framebuffer.
#include <GL/glew.h>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <atomic>
#include <string>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/BodyAreaComposite.h"
#include "anatomy/scene/LabelFont.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/Keyboard.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/Font.h"
#include "platform/input/VirtualKeys.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Atomic, so the setter and the frame can touch it without a lock. While it is true, Render2DPass
// leaves out the slice number and the orientation letters but still composites the slice picture
// over the window.
std::atomic<bool> presentationFormShown{false};

constexpr float LineWidth = 1.414f;

// Projection for a slice: an orthographic box, pushed so the caller's
// projection comes back.
class SliceProjection {
public:
    // Leaves the matrix mode on GL_MODELVIEW, so the glLoadMatrixd that follows in the callers
    // replaces the modelview matrix and not this box.
    SliceProjection(double left, double right, double bottom, double top) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(left, right, bottom, top, -512.0, 512.0);
        glMatrixMode(GL_MODELVIEW);
    }
    // Each matrix mode has its own stack, so the projection stack must be selected before the pop.
    // The callers declare this object after their guards, so it is destroyed first and the guards
    // then restore the rest.
    ~SliceProjection() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // A copy would pop the projection stack a second time.
    SliceProjection(const SliceProjection&) = delete;
    SliceProjection& operator=(const SliceProjection&) = delete;
};

// The third row of m: the slice normal of a slice-view matrix.
glm::dvec4 SliceNormal(const glm::dmat4& m) { return {m[0][2], m[1][2], m[2][2], 0.0}; }

glm::dmat4 Translation(double x, double y, double z) { return glm::translate(glm::dmat4(1.0), glm::dvec3(x, y, z)); }

// Mirrors about the centre of the extent along the axes whose sign is -1.
glm::dmat4 MirrorAbout(const glm::dvec3& half, const glm::dvec3& signs) {
    // Reads right to left: the centre moves to the origin, the signs mirror, the centre moves
    // back. With half.x = 100 and sign -1, x = 30 becomes -70, then 70, then 170.
    return glm::translate(glm::dmat4(1.0), half) * glm::scale(glm::dmat4(1.0), signs) *
           glm::translate(glm::dmat4(1.0), -half);
}

}  // namespace

void BodyArea::SetPresentationFormShown(bool shown) { presentationFormShown = shown; }
bool BodyArea::IsPresentationFormShown() { return presentationFormShown; }

// Needs the main thread with a current context. Without scan slices neither pass runs and the
// window is left as it was.
void BodyArea::Render() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    {
        // The lock covers only the emptiness test and is released before the passes draw.
        std::lock_guard hold(sliceLock_);
        if (scanSlices_.empty()) return;
    }
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const bool enabled3D = CurrentSettings.Frame().Enabled3D;
    // The later pass composites on top.
    if (GL::EyeSeparationNow() <= 0.0f) {
        if (enabled3D) Render3DPass();
        Render2DPass();
    } else {
        Render2DPass();
        if (enabled3D) Render3DPass();
    }
}

// Works in two stages: the slice at the click position goes into the "BodyArea2D" buffer, then the
// labels and that buffer go into the window. The second stage's projection and state setup runs
// even when the 2D view is off.
void BodyArea::Render2DPass() {
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    if (settings.Enabled2D) {
        FrameBufferObject::BindDefault();
        GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        GL::MatrixGuard matrix;
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // The lookup gives a weak reference; the locked pointer keeps the buffer alive while the
        // slice is drawn into it.
        const FrameBufferPointer target = FrameBufferObject::Get("BodyArea2D", 2, GL::WindowWidth, GL::WindowHeight).lock();
        if (target) {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            target->Bind();
            target->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
            FrameBufferObject::BindDefault();
            RenderSlice2D(target, GetClickPosition(), GetBaseSliceMatrix(), nullptr);
        }
        FrameBufferObject::BindDefault();
    }

    // The attribute guard saves state but no matrix contents, so it does not undo the identity
    // loaded into the modelview below.
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::SetWindowProjection2D();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Without the label font the window gets no 2D picture either; the 2D
    // views, which draw through RenderSliceToTarget, still do.
    const std::shared_ptr<Font> font = GetLabelFont();
    if (!settings.Enabled2D || !font) return;

    if (!IsPresentationFormShown()) {
        FrameBufferObject::BindDefault();
        const glm::dvec3 extent = GetGrid().extent;
        const glm::dvec3 half = extent * 0.5;
        // The zoom matrix carries the flips; mirroring the label frame back
        // keeps the text readable.
        glm::dmat4 m = Translation(settings.Translate2D.x, settings.Translate2D.y, 0.0) * GetZoom2DMatrix();
        if (settings.Flip2D.x) m = m * MirrorAbout(half, {-1.0, 1.0, 1.0});
        if (settings.Flip2D.y) m = m * MirrorAbout(half, {1.0, -1.0, 1.0});
        // Label positions below are in tenths of the extent's unit.
        m = m * glm::scale(glm::dmat4(1.0), glm::dvec3(0.1, 0.1, 1.0));
        GL::MatrixGuard labelMatrix;
        glLoadMatrixd(glm::value_ptr(m));
        const Color colour = WithAlpha(GuiTintColour(), 128);
        font->DrawTextCentered(colour, -200.0, -200.0, std::to_string(GetCurrentSlice()));
        if (IsSliceEmpty(GetCurrentSliceIndex())) font->DrawTextCentered(colour, -100.0, -400.0, "Between Velkora Slices");
        // The mirroring above keeps each label at its place in the window under a flip, so the
        // letters swap instead: the label at x = -20 reads R normally and L with Flip2D.x set.
        const bool flipX = settings.Flip2D.x;
        const bool flipY = settings.Flip2D.y;
        font->DrawTextCentered(colour, extent.x / 2 * 10, -200.0, flipY ? "P" : "A");
        // With extent.y = 300 this is 3200 tenths, or 320 units: 20 past the far edge, matching
        // the -200 tenths that put the opposite label 20 before the near edge.
        font->DrawTextCentered(colour, extent.x / 2 * 10, (extent.y + 20) * 10, flipY ? "A" : "P");
        font->DrawTextCentered(colour, -200.0, extent.y / 2 * 10, flipX ? "L" : "R");
        font->DrawTextCentered(colour, (extent.x + 20) * 10, extent.y / 2 * 10, flipX ? "R" : "L");
    }

    // Comes after the labels, so the picture is composited over them.
    if (const FrameBufferPointer picture = FrameBufferObject::Find("BodyArea2D").lock()) {
        FrameBufferObject::BindDefault();
        // The slice was drawn bottom row first under a y-up projection; the
        // window's 2D projection runs y down, so v runs from 1 to 0.
        CompositeOverWindow(*picture, 1, 1.0, 0.0);
    }
}

// The projection is one unit per pixel with its origin in a corner. A point passes through base
// first, then the user's rotation, zoom and pan.
void BodyArea::RenderSlice2D(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dmat4& base,
                             const VolumePointer& filter) {
    if (!target) return;
    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    SliceProjection projection(0.0, target->width, 0.0, target->height);
    glViewport(0, 0, target->width, target->height);
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    const glm::dmat4 m = Translation(settings.Translate2D.x, settings.Translate2D.y, 0.0) * GetZoom2DMatrix() *
                         GetRotation2DMatrix() * base;
    glLoadMatrixd(glm::value_ptr(m));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    target->Bind();
    target->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    FrameBufferObject::BindDefault();
    // The normal comes from base and not from m, so panning, zooming or rotating the picture never
    // tilts the cutting plane.
    DrawSliceContent(target, click, SliceNormal(base), filter, true);
}

// Fits the slice to the target and ignores the user's pan, zoom and rotation, unlike
// RenderSlice2D.
void BodyArea::RenderSliceToTarget(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dmat4& view,
                                   const VolumePointer& filter, bool overlays) {
    if (!target) return;
    const std::int32_t w = target->width;
    const std::int32_t h = target->height;
    const glm::dmat4 m = GetSliceFitMatrix(w, h, view);
    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // The origin is in the middle of the target: a width of 801 spans -400.5 to 400.5. Dividing by
    // 2.0 keeps the half that integer division would drop.
    SliceProjection projection(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0);
    glLoadMatrixd(glm::value_ptr(m));
    glViewport(0, 0, w, h);
    DrawSliceContent(target, click, SliceNormal(view), filter, overlays);
}

// Shared by both slice routes. The caller must already have set the projection, the modelview and
// the viewport; this clears the target, draws the scans and then, if asked, the overlays on top.
void BodyArea::DrawSliceContent(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dvec4& normal,
                                const VolumePointer& filter, bool overlays) {
    if (!target) return;
    GL::MatrixGuard matrix;
    glLineWidth(LineWidth);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    target->Bind();
    target->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    const glm::dmat4 toScene = glm::inverse(GetCentringTranslation() * GetViewMatrix());
    // Only the opacity, the block's first value, is read.
    const double block[1] = {double(GuiOpacity.load()) / 255.0};
    for (const std::shared_ptr<VolumeTexture>& set : {GetScanVolumes(), GetAuxiliaryVolumes()}) {
        // A null filter draws both sets; otherwise a set that does not hold the filtered volume is
        // skipped whole.
        if (!set || (filter && !set->Contains(filter))) continue;
        set->DrawSlice(toScene, block, glm::dvec3(click), glm::dvec3(normal), settings.Opacity2DScanLeft,
                       settings.Opacity2DScanRight, filter);
    }
    FrameBufferObject::BindDefault();
    if (overlays) DrawSliceOverlays(target, click, normal);
}

// Draws nothing unless both shaders are there. The element draw state is shared, so each change to
// the local state must go through SetDrawState before the next group is drawn.
void BodyArea::DrawSliceOverlays(const FrameBufferPointer& target, const glm::dvec4& click, const glm::dvec4& normal) {
    const std::shared_ptr<Shader> outline = ShaderManager::GetShader("Solid Cross Section");
    const std::shared_ptr<Shader> lines = ShaderManager::GetShader("Solid Cross Section Lines");
    if (!outline || !lines) return;
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    const Grid grid = GetGrid();
    const glm::dmat4 sceneView = GetCentringTranslation() * GetViewMatrix();
    const glm::dmat4 full = sceneView * GetTemplateMatrix();
    // Held for the pass: the elements get only its texture's name.
    const VolumePointer linked = GetLinkedObject();

    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glLineWidth(LineWidth);
    if (GL::ShadersEnabled) outline->Use();

    ElementDrawState state;
    state.planePosition = click;
    state.planeNormal = normal;
    state.modelMatrix = full;
    state.opacity = 1.0f;
    state.leftOpacity = settings.Opacity2DBezierLeft;
    state.rightOpacity = settings.Opacity2DBezierRight;
    state.linkedVolume = linked ? linked->GetTextureId() : 0;
    state.extent = grid.extent;
    Element::SetDrawState(state);
    ElementGroup::DrawHighlighted(&anatomicalStructures_, target);
    // Only the anatomical structures are drawn with the linked texture; zero keeps it from the
    // groups that follow.
    state.linkedVolume = 0;
    Element::SetDrawState(state);
    ElementGroup::DrawHighlighted(&customObjects_, target);
    state.leftOpacity = state.rightOpacity = 1.0f;
    Element::SetDrawState(state);
    ElementGroup::DrawHighlighted(&bodyAreaTools_, target);

    const std::shared_ptr<VolumeTexture> scans = GetScanVolumes();
    outline->Use();
    // The scans' own meshes are placed by the scene matrix without the template matrix, as
    // GetPickGroups assumes. Changing one without the other would make picks miss what is drawn.
    state.modelMatrix = sceneView;
    state.leftOpacity = settings.Opacity2DBezierLeft;
    state.rightOpacity = settings.Opacity2DBezierRight;
    Element::SetDrawState(state);
    if (scans) scans->DrawGroup(target, sceneView);

    target->Bind();
    // A clear mask of 0 keeps the cross sections already drawn. The binding matters because the
    // drawings and the marker are given no target of their own.
    target->SelectBuffer(1, 0, 1.0f);
    lines->Use();
    // Half the voxel's diagonal: sizes 2, 3 and 6 give a length of 7 and a thickness of 3.5.
    // glUniform acts on the current program, so this must follow lines->Use().
    glUniform1f(lines->GetUniformLocation("Thickness"),
                float(0.5 * glm::length(glm::dvec3(grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness))));
    {
        GL::MatrixGuard strokeMatrix;
        GL::AttribGuard strokeAttributes(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
                                         GL_TRANSFORM_BIT);
        // Strokes and marker go over the cross sections whatever their depth, and leave the depth
        // buffer unchanged.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up for the later composite: a stroke of
        // alpha 0.5 on an empty pixel leaves 0.5, where GL_SRC_ALPHA for both would leave 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Back to the matrix with the template in it, since StrokeDrawingA stores its points in
        // template space.
        state.modelMatrix = full;
        Element::SetDrawState(state);
        DrawDrawings();
        elementdrawing::ConservativeRaster(true);
        state.leftOpacity = state.rightOpacity = 1.0f;
        Element::SetDrawState(state);
        DrawMaskMarker();
        elementdrawing::ConservativeRaster(false);
    }
    FrameBufferObject::BindDefault();
    glDepthMask(GL_TRUE);
    Shader::Unuse();
}

void BodyArea::DrawDrawings() {
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    // Shift counts as erasing only in draw mode, while the erase setting counts by itself.
    const bool erase =
        settings.EnabledDrawModeErase || (settings.EnabledDrawMode && Keyboard::IsKeyHeld(platform::VK_SHIFT));
    {
        // The mouse handlers change this drawing under the same lock. The inner scope releases it
        // before the second lock is taken, so the two are never held together here.
        std::lock_guard hold(drawingLockA_);
        drawingA_.Render(erase, glm::dvec3(GetHoverPosition()));
    }
    std::lock_guard hold(drawingLockB_);
    drawingB_.Render(false, glm::dvec3(0.0));
}

void BodyArea::DrawMaskMarker() {
    const MaskMarker marker = GetMaskMarker();
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    if (!(marker.size > 0.0f)) return;
    // Any nonzero shape draws the cube; only 0 draws the sphere.
    if (marker.shape != 0) {
        DrawWireCube(marker.centre, marker.size, marker.color);
    } else {
        DrawWireSphere(marker.centre, marker.size, marker.color);
    }
}
