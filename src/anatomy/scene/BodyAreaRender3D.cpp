// The 3D pass: the scene through the ray caster into "BodyArea3D" (or a
// view's or headset eye's framebuffer), the shown structures, tools,
// drawings and mask marker as the opaque solids the rays stop at, and the
// composite over the window.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/BodyAreaComposite.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/Shader.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The program's camera constants and field of view.
constexpr float FieldOfView = 60.0f;
constexpr float NearPlane = 0.00625f;
constexpr float FarPlane = 10.24f;
// How much of the scan a structure laid over it hides.
constexpr float kShownStructureOpacity = 0.75f;

}  // namespace

void BodyArea::Render3DPass() {
    const FrameBufferPointer target = FrameBufferObject::Get("BodyArea3D", 1, GL::WindowWidth, GL::WindowHeight).lock();
    if (!target) return;
    if (CurrentSettings.Frame().Enabled3D) {
        FrameBufferObject::BindDefault();
        GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        GL::MatrixGuard matrix;
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        Render3D(target, Camera::FindOrInsert("MainView"), nullptr);
        FrameBufferObject::BindDefault();
    }
    FrameBufferObject::BindDefault();
    CompositeOverWindow(*target, 0, 0.0, 1.0);
}

void BodyArea::Render3D(const FrameBufferPointer& target, const std::shared_ptr<Camera>& camera,
                        const std::shared_ptr<void>&) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!target) return;
    FrameBufferObject::BindDefault();
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glLineWidth(1.414f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, target->width, target->height);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GL::SetPerspective(target->width, target->height, FieldOfView, NearPlane, FarPlane);

    // One reading of the flag for both matrices: exactly one of them holds
    // the scene matrix.
    const bool clipPlaneLock = CurrentSettings.Frame().ClipPlaneLock;
    const glm::dmat4 origin = GetCentringTranslation();
    const glm::dmat4 localView = GetOuterSceneMatrix(clipPlaneLock);
    const auto place = [&](CurrentDrawSettings& settings) {
        settings.Origin = origin;
        settings.LocalView = localView;
    };
    // The live record keeps them for the views that read it; the frame's
    // copy is what the camera composes now.
    CurrentSettings.Update(place);
    CurrentSettings.AdjustFrame(place);
    elementdrawing::SetCentringTranslation(origin);
    if (camera) camera->Apply();
    const glm::dmat4 model = GetInnerSceneMatrix(clipPlaneLock) * GetViewMatrix();
    RenderVolume(target, camera, model);
    // The mouse thread picks through what this render used; it never
    // reaches the camera map.
    if (camera && target->name == "BodyArea3D")
        SetPickView({true, camera->ModelViewMatrix * model * GetTemplateMatrix(), target->width, target->height});
}

void BodyArea::DrawShownStructures(const std::shared_ptr<Camera>& camera, std::int32_t width,
                                   std::int32_t height) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!camera) return;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::MatrixGuard matrix;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A light from the viewer's eye, placed before the camera's matrix.
    const GLfloat fromTheEye[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, fromTheEye);
    GL::SetPerspective(width, height, FieldOfView, NearPlane, FarPlane);
    camera->Apply();
    // The matrices the ray caster's solids get: the scene's, then the
    // template's, as Render3D and RenderOpaqueScene compose them.
    const glm::dmat4 full =
        GetInnerSceneMatrix(CurrentSettings.Frame().ClipPlaneLock) * GetViewMatrix() * GetTemplateMatrix();
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixd(glm::value_ptr(full));
    // The fixed pipeline: no program, so the elements set no uniforms and
    // their colour reaches glColor.
    const GLuint program = CurrentProgramId;
    Shader* const shader = Shader::Current;
    glUseProgram(0);
    CurrentProgramId = 0;
    Shader::Current = nullptr;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, kShownStructureOpacity);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    ElementGroup::UpdateElements(&anatomicalStructures_);
    glUseProgram(shader ? shader->GetProgram() : program);
    CurrentProgramId = program;
    Shader::Current = shader;
}

void BodyArea::RenderVolume(const FrameBufferPointer& target, const std::shared_ptr<Camera>& camera,
                            const glm::dmat4& model) {
    const std::shared_ptr<VolumeDepthPeel> rayCaster = GetRayCaster();
    if (!rayCaster || !target) return;
    // A plain pointer: the callback runs only inside this call.
    BodyArea* self = this;
    rayCaster->Render(target->id, target->width, target->height, camera, model,
                      [self](const glm::dmat4& n) { self->RenderOpaqueScene(n); });
}

void BodyArea::RenderOpaqueScene(const glm::dmat4& n) {
    const float opacity = CurrentSettings.Frame().Opacity3DBezier;
    const glm::dmat4 full = n * GetTemplateMatrix();
    // Held for the pass: the elements get only its texture's name.
    const VolumePointer linked = GetLinkedObject();
    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);

    ElementDrawState state;
    state.planePosition = glm::dvec4(0.0);
    state.planeNormal = glm::dvec4(0.0);
    state.modelMatrix = full;
    state.opacity = state.leftOpacity = state.rightOpacity = opacity;
    state.linkedVolume = linked ? linked->GetTextureId() : 0;
    state.extent = GetGrid().extent;
    Element::SetDrawState(state);
    ElementGroup::UpdateElements(&anatomicalStructures_);
    state.opacity = state.leftOpacity = state.rightOpacity = 1.0f;
    state.linkedVolume = 0;
    Element::SetDrawState(state);
    ElementGroup::UpdateElements(&customObjects_);
    ElementGroup::UpdateElements(&bodyAreaTools_);

    if (const std::shared_ptr<VolumeTexture> scans = GetScanVolumes()) {
        GL::MatrixGuard objectMatrix;
        state.modelMatrix = n;
        state.opacity = state.leftOpacity = state.rightOpacity = opacity;
        Element::SetDrawState(state);
        scans->DrawObjects(n);
    }

    GL::MatrixGuard markMatrix;
    elementdrawing::ConservativeRaster(true);
    state.modelMatrix = full;
    state.opacity = state.leftOpacity = state.rightOpacity = opacity;
    Element::SetDrawState(state);
    DrawDrawings();
    state.opacity = state.leftOpacity = state.rightOpacity = 1.0f;
    Element::SetDrawState(state);
    // The marker is no structure: without one drawn before it, the
    // program's side and opacity uniforms would be whatever the last frame
    // left (nothing at first), and the marker would not show.
    Element::SetDrawUniforms(false, true, true);
    DrawMaskMarker();
    elementdrawing::ConservativeRaster(false);
}
