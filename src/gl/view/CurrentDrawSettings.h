#pragma once
// Everything a view preset restores: clip plane and sphere, the 3D and 2D
// view transforms, opacities, ray-casting options, mouse modes and tool
// settings. The live record, CurrentSettings (LiveDrawSettings.h), sits
// behind a lock; records of this type are plain snapshots that presentations
// save as the "Settings" element and blend to. The running transition lives
// outside the records and is touched only under DrawSettingsLock.
#include <atomic>
#include <mutex>
#include <type_traits>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/Color.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class CurrentDrawSettings {
public:
    bool ClipPlaneLock = true;
    int ClipPlaneActive = -1;  // index of the chosen plane, -1 none
    glm::dvec4 ClipPlaneNormal{0.0, 0.0, 1.0, 1.0};
    glm::dvec4 ClipPlanePosition{0.5, 0.5, 0.5, 1.0};
    bool ClipSphereActive = false;
    glm::vec4 ClipSphereCenter{0.0f, 0.0f, 1.0f, 1.0f};
    float ClipSphereRadius = 25.0f;
    glm::dmat4 ViewScale{1.0};
    glm::dvec3 Translate3D{0.0};          // pan x, pan y, distance
    glm::dvec3 Rotate3D{0.0};             // azimuth, elevation, spin in degrees
    glm::dvec3 Rotate3DPrecession{0.0};   // offsets added to Rotate3D
    glm::dmat4 Origin{1.0};
    glm::dmat4 LocalView{1.0};
    bool UseConfocal = true;
    float Confocal = 0.0f;
    bool UseNearPlane = false;
    float NearPlane = 0.0f;
    float Opacity3DBezier = 0.75f;
    float Opacity3DScan = 0.04f;
    bool EnabledPrecess = false;
    bool EnabledSpin = false;
    bool ClampRotationToggle = true;
    bool ClampScrollToggle = true;
    glm::dvec4 SliceCoords{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 HoverCoords{0.0, 0.0, 0.0, 1.0};
    glm::dvec2 Translate2D{512.0, 512.0};
    double Rotate2DDegrees = 0.0;
    glm::vec3 Zoom2D{1.0f, 1.0f, 256.0f};
    bool Zoom2DLinked = false;
    glm::bvec2 Flip2D{false, false};
    float Opacity2DBezierLeft = 0.5f;
    float Opacity2DBezierRight = 0.5f;
    float Opacity2DScanLeft = 1.0f;
    float Opacity2DScanRight = 1.0f;
    bool Enabled2D = true;
    bool Enabled3D = false;
    bool EnableMouseScroll = false;
    bool EnabledAOI = false;
    Color AreaOfInterestColor{128, 128, 255, 255};
    bool QUVSphereActive = false;
    glm::vec4 QUVSphereCenter{0.0f, 0.0f, 0.0f, 1.0f};
    float QUVSphereRadius = 25.0f;
    float DisplacementAmplitude = 0.0f;
    float DisplacementSlopeEdge = 0.0f;
    glm::dvec4 DisplacementLocation{0.0, 0.0, 0.0, 1.0};
    bool EnabledDrawMode = false;
    bool EnabledDrawModeErase = false;
    float DrawModeLineWidth = 3.0f;
    bool RecenterMode = false;
    bool PanMode = false;
    bool RotateMode = false;
    bool AlignMode = false;
    bool AlignTextureMode = false;
    // One more mouse mode that is neither saved nor applied by presets; the
    // alignment forms clear it together with the modes above.
    bool SpareMode = false;
    bool EnabledFreeLook = false;
    bool VolumeUseLuminance = true;
    bool VolumeUseNormals = false;
    float VolumeNormalGradientInfluence = 0.15f;
    bool VolumeUsePreInt = false;
    bool VolumeUseStipple = false;
    bool ShowTooltips = true;
    bool ShowCoordinates = false;
    // Horizontal offset of the 2D slice views in pixels: passive stereo
    // shifts it per eye within a frame. Not saved.
    double SliceOffset2D = 0.0;

    void CopyFrom(const CurrentDrawSettings& other) { *this = other; }
    // The constructor's values, except a clip sphere radius of 0; the spare
    // mode keeps its value.
    void SetDefaults();

    // Appends a "Settings" element as the parent's last child; false when
    // there is no parent or no element could be made.
    [[nodiscard]] bool WriteXml(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent) const;
    // Reads one "Settings" element. With a null cursor it is the parent's
    // first child of that name, otherwise the element after the cursor
    // (whatever its name); the cursor then points at the element read. False,
    // and the record unchanged, when there is no parent or no such element.
    [[nodiscard]] bool ReadXml(const tinyxml2::XMLElement* parent, const tinyxml2::XMLElement*& cursor);

    // Starts a transition of CurrentSettings to the record: the switched
    // fields take its values at once (precession and spin always off), the
    // numeric fields blend over TransitionSeconds as Interpolate is called.
    // Any thread; Apply and Interpolate hold DrawSettingsLock, then the live
    // record's lock.
    static void Apply(const CurrentDrawSettings& record);
    // Advances the running transition to `seconds` after its Apply. Past
    // TransitionSeconds it lands on the target and ends the transition;
    // without a running transition it does nothing.
    static void Interpolate(float seconds);
    // Writes the numeric (blended) fields, respectively the switched fields,
    // of the record into CurrentSettings.
    static void ApplyNumeric(const CurrentDrawSettings& record);
    static void ApplyFlags(const CurrentDrawSettings& record);

    // Arithmetic on the numeric fields, every vector component included; the
    // other fields keep the left operand's values.
    CurrentDrawSettings& operator+=(const CurrentDrawSettings& other);
    CurrentDrawSettings& operator*=(float factor);
    friend CurrentDrawSettings operator+(CurrentDrawSettings a, const CurrentDrawSettings& b) {
        return a += b;
    }
    friend CurrentDrawSettings operator*(CurrentDrawSettings a, float factor) { return a *= factor; }
};

// The frame copies the live record every frame and the transition copies it
// on every step: plain values keep those copies cheap and free of allocation.
static_assert(std::is_trivially_copyable_v<CurrentDrawSettings>,
              "the draw settings are copied every frame: they must stay plain values");

// Guards the running transition; Apply and Interpolate hold it.
extern std::recursive_mutex DrawSettingsLock;
// Length of a presentation transition in seconds (5 at start; the
// presentation form shortens it). Forms set it from their own threads.
extern std::atomic<float> TransitionSeconds;
