// Drawing a controller: the runtime's model of the device, the geometry of
// its tool and the message label. Main thread, render context current.
#include <GL/glew.h>

#include <array>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshArrays.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/GLState.h"
#include "gui/fonts/FontLibrary.h"
#include "vr/controls/Programs3D.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/RenderModel.h"
#include "vr/scene/TrackingConversions.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Scene units per metre of the overlays.
constexpr double kSceneUnitsPerMetre = 666.6667;
// Metres per pixel of the message font.
constexpr float kMessageMetresPerPixel = 0.000705556f;
constexpr std::int32_t kMessageShownMs = 4000;

// Shared by all controllers and built on first need; 0 means not built yet, so a failed compile is
// tried again on a later frame.
GLuint RenderModelProgram = 0;
GLint MatrixLocation = -1;
bool MatrixMissingLogged = false;

// Maps byte channels to GL's 0..1 range: 255 becomes 1.0 and 128 about 0.502.
glm::vec4 ToVec4(const Color& c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f; }

// One GL_LINES draw of two points given in the frame `m`.
void DrawLine(const glShader& program, const glm::mat4& m, const glm::vec3& a, const glm::vec3& b,
              const glm::vec4& colour) {
    // The ends are transformed here and sent as uniforms, so no vertex buffer is needed: a count
    // of 2 from location 0 fills locations 0 and 1, and the colour goes to location 4.
    const glm::vec4 points[2] = {m * glm::vec4(a, 1.0f), m * glm::vec4(b, 1.0f)};
    glUseProgram(program.GetProgram());
    glUniform4fv(0, 2, glm::value_ptr(points[0]));
    glUniform4fv(4, 1, glm::value_ptr(colour));
    glDrawArrays(GL_LINES, 0, 2);
    glUseProgram(0);
}

void DrawSquare(const glShader& program, const glm::mat4& m, const std::array<glm::vec3, 8>& ends,
                const glm::vec4& colour) {
    // The points are taken in pairs, one line per pair, so eight points give the four sides.
    for (std::size_t i = 0; i < ends.size(); i += 2) DrawLine(program, m, ends[i], ends[i + 1], colour);
}

// A 12 x 12 wire sphere in tracking space, rebuilt into `mesh`.
void DrawWireSphere(std::shared_ptr<ComplexObject>& mesh, const glm::vec4& centre, float radius,
                    const glm::vec4& colour) {
    // The centre is part of the vertices, so a moved sphere needs a new mesh; the assignment drops
    // the caller's previous one.
    mesh = ComplexObject::MakeSphere(glm::dvec3(centre), radius, 12, 12);
    if (!mesh) return;
    // Puts polygon mode, line width and current colour back on return; otherwise later meshes
    // would be drawn as wires too.
    const GL::AttribGuard attributes(GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    glUseProgram(0);
    GL::BeginMeshArrays();
    // Fixed-function colour: no program is in use here, whatever the mesh
    // colour helper would take for the current one.
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    mesh->UploadBuffers();
    mesh->DrawElements();
    GL::EndMeshArrays();
}

}  // namespace

// Runs each frame until a model is found. A name that was answered without a model is not asked
// for again unless the runtime reports a different name.
void Controller3D::LookUpRenderModel() {
    if (renderModel_) return;
    const vr::ETrackedDeviceClass deviceClass = GetDeviceClass(device_);
    if (deviceClass != vr::TrackedDeviceClass_Controller && deviceClass != vr::TrackedDeviceClass_TrackingReference)
        return;
    const String name = GetTrackedDeviceString(device_, vr::Prop_RenderModelName_String);
    // The flag tells "never asked" apart from a name that happens to equal the field's initial
    // value.
    if (modelNameTried_ && name == renderModelName_) return;
    ++ModelLookups;
    const RenderModelAnswer answer = FindOrLoadRenderModel(name);
    // A model still loading is asked for again next frame.
    if (answer.state == RenderModelState::Loading) return;
    renderModel_ = answer.model;
    renderModelName_ = name;
    modelNameTried_ = true;
}

void Controller3D::DrawModel() {
    if (!ShowControllerAvatars || !renderModel_ || RenderModelProgram == 0) return;
    // The devices chosen as tracker and camera get no model, even if the runtime classes them as
    // controllers.
    if (device_ == TrackerDeviceIndex || device_ == CameraDeviceIndex) return;
    // Tracking references pass the class test in LookUpRenderModel but stop here, so their model
    // is loaded and not drawn by this method.
    if (GetDeviceClass(device_) != vr::TrackedDeviceClass_Controller) return;
    const glm::mat4 controller = GetLocalMatrix();
    glUseProgram(RenderModelProgram);
    glUniformMatrix4fv(MatrixLocation, 1, GL_FALSE, glm::value_ptr(controller));
    glBindVertexArray(renderModel_->VertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, renderModel_->Texture);
    // The vertex array supplies the index buffer, so nullptr is offset 0 into it; the indices are
    // 16 bits wide.
    glDrawElements(GL_TRIANGLES, GLsizei(renderModel_->IndexCount), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void Controller3D::DrawContent(const glm::mat4&) {
    LookUpRenderModel();
    // Compiling waits for the first model, and happens here because this thread has the GL context
    // current.
    if (renderModel_ && RenderModelProgram == 0) {
        RenderModelProgram = CompileRenderModelProgram();
        if (RenderModelProgram != 0) {
            MatrixLocation = glGetUniformLocation(RenderModelProgram, "matrix");
            if (MatrixLocation == -1) {
                if (!MatrixMissingLogged) Log("Unable to find matrix uniform in render model shader");
                MatrixMissingLogged = true;
                return;
            }
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    DrawModel();

    const std::shared_ptr<glShader> lines = LineProgram();
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // The device model is already drawn at this point, so turning the overlays off hides only the
    // tool geometry, the label and the menu. DrawTools relies on this test for a usable line
    // program and a body area.
    if (!ShowControllerOverlays || !lines || !lines->IsLinked() || !IsVisible() || !area) return;
    const glm::mat4 controller = GetLocalMatrix();
    // Restores the blend switch and line width on each way out, including the early return for the
    // menu.
    const GL::AttribGuard attributes(GL_ENABLE_BIT | GL_LINE_BIT);
    glLineWidth(1.5f);
    glEnable(GL_BLEND);
    // While the radial menu is open, the tools and the label wait.
    if (MenuOpen) {
        DrawMenu(controller);
        return;
    }
    DrawTools(controller, *area);
    // A message set at 10000 ms is drawn up to 13999 ms.
    if (std::int32_t(MonotonicMilliseconds()) - GetMessageTime() < kMessageShownMs) DrawMessage(controller);
}

void Controller3D::DrawTools(const glm::mat4& controller, BodyArea& area) {
    const glShader& lines = *LineProgram();
    // One copy serves the whole call, so a flag and the radius or distance that goes with it come
    // from the same moment even if the input thread updates the settings meanwhile.
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    const glm::vec4 colour = GetColor();
    const std::int32_t tool = Tool;
    const bool touched = TouchpadTouched;
    const bool pressed = TouchpadPressed;
    bool laser = (tool == ToolPointer || tool == ToolConfocal || tool == ToolGazeToggle) && touched;

    // The outline is one metre square in the controller's XZ plane, reaching from the hand forward
    // along -Z.
    if (tool == ToolClipPlane && settings.ClipPlaneActive != -1 && touched) {
        DrawSquare(lines, controller,
                   {glm::vec3(-0.5f, 0, 0), glm::vec3(-0.5f, 0, -1), glm::vec3(0.5f, 0, 0), glm::vec3(0.5f, 0, -1),
                    glm::vec3(-0.5f, 0, 0), glm::vec3(0.5f, 0, 0), glm::vec3(-0.5f, 0, -1), glm::vec3(0.5f, 0, -1)},
                   colour);
    }
    if (tool == ToolClipSphere && settings.ClipSphereActive && touched) {
        const float distance = ClipSphereDistance;
        DrawLine(lines, controller, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -distance), colour);
        vr::VRControllerState001_t state{};
        vr::TrackedDevicePose_t pose{};
        // Button and pose are read afresh in one call, so the sphere's centre belongs to the same
        // reading as the press that shows it.
        GetDeviceStateWithPose(device_, state, pose);
        const bool pressedNow = (state.ulButtonPressed & vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad)) != 0;
        if (pressedNow && settings.ClipSphereRadius > 0.001f) {
            const glm::vec4 centre =
                ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking) * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
            // The radius is stored in scene units and drawn in metres: 100 units become 0.15 m.
            DrawWireSphere(clipSphereMesh_, centre, float(settings.ClipSphereRadius / kSceneUnitsPerMetre),
                           glm::vec4(1.0f, 0.5f, 1.0f, 1.0f));
        }
    }
    if (tool == ToolNearPlane) {
        // While the pad is pressed the square shows where the near plane lies; at other times this
        // tool points, so a touch shows the laser.
        if (pressed && settings.UseNearPlane) {
            const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
            const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
            const std::shared_ptr<Camera> hmd = Camera::FindOrInsert("HMD");
            if (volumes) {
                vr::VRControllerState001_t state{};
                vr::TrackedDevicePose_t headPose{};
                // Device 0 is the headset in OpenVR; the square hangs in front of the head, not
                // the hand.
                GetDeviceStateWithPose(0, state, headPose);
                const glm::dvec3 eye = hmd ? GetEyePosition(hmd->ModelViewMatrix) : glm::dvec3(0.0);
                const double c = glm::distance(eye, glm::dvec3(area.GetCentreOffset()));
                const double v = glm::length(volumes->GetMaxSize());
                // Half the distance from eye to scene centre, plus the near plane setting, less
                // half the length of the volume's size, turned into metres. With c = 1000,
                // NearPlane = 100 and v = 400 this is (500 + 100 - 200) / 666.6667 = 0.6 m ahead
                // of the head.
                const double d = (0.5 * c + settings.NearPlane - 0.5 * v) / kSceneUnitsPerMetre;
                const glm::mat4 frame = glm::translate(ConvertPoseMatrix(headPose.mDeviceToAbsoluteTracking),
                                                       glm::vec3(0.0f, 0.0f, -float(d)));
                DrawSquare(lines, frame,
                           {glm::vec3(-0.1f, 0.1f, 0), glm::vec3(-0.1f, -0.1f, 0), glm::vec3(0.1f, 0.1f, 0),
                            glm::vec3(0.1f, -0.1f, 0), glm::vec3(-0.1f, 0.1f, 0), glm::vec3(0.1f, 0.1f, 0),
                            glm::vec3(-0.1f, -0.1f, 0), glm::vec3(0.1f, -0.1f, 0)},
                           colour);
            }
        } else {
            laser = touched;
        }
    }
    if (tool == ToolDrawTool) {
        const DrawMode drawing = area.GetDrawing();
        // The pen's point size doubles as line width, so the line previews the stroke; the width
        // is set back below for the lines that follow.
        glLineWidth(drawing.GetPointSize());
        DrawLine(lines, controller, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -DrawDistance.load()),
                 ToVec4(drawing.GetColor()));
        glLineWidth(1.5f);
    }
    if (tool == ToolQUVSphere && settings.QUVSphereActive) {
        const glm::vec4 aoi = ToVec4(settings.AreaOfInterestColor);
        DrawLine(lines, controller, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -QUVSphereDistance.load()), aoi);
        // The line follows the hand, but the sphere stands at the centre kept in the settings,
        // which is in template space and must be converted to tracking space first.
        if (settings.QUVSphereRadius > 0.001f)
            DrawWireSphere(quvSphereMesh_, TemplateToTracking(settings.QUVSphereCenter),
                           float(settings.QUVSphereRadius / kSceneUnitsPerMetre), aoi);
    }
    // Drawn last because the near plane branch above may still turn the laser on.
    if (laser) DrawLine(lines, controller, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -5.0f), colour);
}

void Controller3D::DrawMessage(const glm::mat4& controller) {
    const std::shared_ptr<Font> font = FontLibrary::Instance()->GetFont("Arial", 64, 6);
    if (!font) return;
    const String text = GetMessage();
    const float lineHeight = float(font->GetLineHeight());
    // Height of one text line in metres: a 72 pixel line is about 0.051 m.
    const float h = lineHeight * kMessageMetresPerPixel;
    // Tilts the label by 45 degrees about the controller's X axis, then lifts it one line height
    // along the tilted Y axis.
    const glm::mat4 frame = glm::translate(glm::rotate(controller, -0.7853982f, glm::vec3(1.0f, 0.0f, 0.0f)),
                                           glm::vec3(0.0f, h, 0.0f));
    const GL::MatrixGuard matrix;
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(glm::value_ptr(frame));
    // Font pixels become metres, and Y is flipped because the text's Y axis runs downwards.
    glScalef(kMessageMetresPerPixel, -kMessageMetresPerPixel, 1.0f);
    // This offset is in font pixels, as the scale above applies to it: half a line centres the
    // text vertically. Z is unscaled, so 0.001 is a millimetre towards the viewer's side of the
    // label.
    glTranslatef(0.0f, -lineHeight / 2.0f, 0.001f);
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    font->DrawTextCentered(Color(255, 255, 255, 255), 0.0, 0.0, text);
}
