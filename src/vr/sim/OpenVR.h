/*
 * Declares the plain records and calls through which the program starts a headset runtime, polls
 * its devices, paces its frames and hands over eye pictures. VR_Init comes first; the three
 * accessors then give pointers to interface objects that have no fields, so what they know is kept
 * behind the functions. A frame runs through WaitGetPoses and then a Submit for the left and the
 * right eye, while input is polled with GetControllerStateWithPose. Render models and textures
 * come as records that the caller hands back through the matching Free call.
 */
#pragma once
// The headset runtime's interface as this program calls it: the records,
// constants, the three interfaces and the process functions, with the names
// and numbering of the runtime's own headers. This machine has no headset
// runtime; the functions are served by the stand-in (StandInRuntime.cpp),
// which is on only when VELKORA_VR_SIM names a script (or "default").
#include <cstdint>

namespace vr {

using TrackedDeviceIndex_t = std::uint32_t;
using TextureID_t = std::int32_t;
using PropertyContainerHandle_t = std::uint64_t;

// Device indices run from 0 to 63. Pose and device arrays are sized by this constant, so an index
// has to be tested against it before it is used.
inline constexpr std::uint32_t k_unMaxTrackedDeviceCount = 64;
inline constexpr TrackedDeviceIndex_t k_unTrackedDeviceIndex_Hmd = 0;
// Lies far above the last valid index, so the usual test "device >= k_unMaxTrackedDeviceCount"
// turns it away without a case of its own.
inline constexpr TrackedDeviceIndex_t k_unTrackedDeviceIndexInvalid = 0xFFFFFFFF;
inline constexpr std::uint32_t k_unControllerStateAxisCount = 5;

inline constexpr const char* IVRSystem_Version = "IVRSystem_019";
inline constexpr const char* IVRCompositor_Version = "IVRCompositor_022";
inline constexpr const char* IVRRenderModels_Version = "IVRRenderModels_006";

// Rows first: m[row][column], with the rotation in columns 0 to 2 and the translation in column 3.
// The x offset is therefore m[0][3]. glm stores columns first, so a copy into a glm matrix has to
// swap the indices.
struct HmdMatrix34_t {
    float m[3][4];
};

// Rows first as well, for column vectors: m[3][2] = -1 makes the clip-space w equal to -z.
struct HmdMatrix44_t {
    float m[4][4];
};

struct HmdVector3_t {
    float v[3];
};

enum ETrackedDeviceClass {
    TrackedDeviceClass_Invalid = 0,
    TrackedDeviceClass_HMD = 1,
    TrackedDeviceClass_Controller = 2,
    TrackedDeviceClass_GenericTracker = 3,
    TrackedDeviceClass_TrackingReference = 4,
};

enum ETrackedControllerRole {
    TrackedControllerRole_Invalid = 0,
    TrackedControllerRole_LeftHand = 1,
    TrackedControllerRole_RightHand = 2,
};

enum ETrackingResult {
    TrackingResult_Uninitialized = 1,
    TrackingResult_Calibrating_InProgress = 100,
    TrackingResult_Calibrating_OutOfRange = 101,
    TrackingResult_Running_OK = 200,
    TrackingResult_Running_OutOfRange = 201,
};

enum ETrackingUniverseOrigin {
    TrackingUniverseSeated = 0,
    TrackingUniverseStanding = 1,
    TrackingUniverseRawAndUncalibrated = 2,
};

enum EVREye {
    Eye_Left = 0,
    Eye_Right = 1,
};

enum EVRButtonId {
    k_EButton_ApplicationMenu = 1,
    k_EButton_Grip = 2,
    k_EButton_SteamVR_Touchpad = 32,
    k_EButton_SteamVR_Trigger = 33,
};

// The one is widened to 64 bits before the shift, because the touchpad and trigger bits lie above
// bit 31. For the trigger, id 33, the mask is 0x200000000; shifting a 32-bit one that far would be
// undefined.
inline constexpr std::uint64_t ButtonMaskFromId(EVRButtonId id) { return std::uint64_t(1) << id; }

enum EVRControllerAxisType {
    k_eControllerAxis_None = 0,
    k_eControllerAxis_TrackPad = 1,
    k_eControllerAxis_Joystick = 2,
    k_eControllerAxis_Trigger = 3,
};

// The axis types are numbered in a row from Prop_Axis0Type_Int32, so the type of axis n is asked
// for as 3002 + n: 3003 for axis 1, up to 3006 for axis 4.
enum ETrackedDeviceProperty {
    Prop_RenderModelName_String = 1003,
    Prop_Axis0Type_Int32 = 3002,
};

enum ETrackedPropertyError {
    TrackedProp_Success = 0,
    TrackedProp_WrongDataType = 1,
    TrackedProp_UnknownProperty = 3,
    TrackedProp_InvalidDevice = 4,
    TrackedProp_BufferTooSmall = 5,
    TrackedProp_ValueNotProvidedByDevice = 8,
};

enum EVRInitError {
    VRInitError_None = 0,
    VRInitError_Init_InstallationNotFound = 100,
    VRInitError_Init_InterfaceNotFound = 105,
    VRInitError_Init_HmdNotFound = 108,
};

enum EVRApplicationType {
    VRApplication_Other = 0,
    VRApplication_Scene = 1,
};

enum EVRCompositorError {
    VRCompositorError_None = 0,
    VRCompositorError_DoNotHaveFocus = 101,
    VRCompositorError_InvalidTexture = 102,
};

enum ETextureType {
    TextureType_OpenGL = 1,
};

enum EColorSpace {
    ColorSpace_Auto = 0,
    ColorSpace_Gamma = 1,
    ColorSpace_Linear = 2,
};

enum EVRSubmitFlags {
    Submit_Default = 0,
};

enum EVRRenderModelError {
    VRRenderModelError_None = 0,
    VRRenderModelError_Loading = 100,
    VRRenderModelError_NotSupported = 200,
    VRRenderModelError_InvalidArg = 300,
    VRRenderModelError_InvalidModel = 301,
    VRRenderModelError_InvalidTexture = 400,
};

struct TrackedDevicePose_t {
    HmdMatrix34_t mDeviceToAbsoluteTracking;
    HmdVector3_t vVelocity;
    HmdVector3_t vAngularVelocity;
    ETrackingResult eTrackingResult;
    bool bPoseIsValid;
    bool bDeviceIsConnected;
};

struct VRControllerAxis_t {
    float x;
    float y;
};

// Pressed and touched are masks built with ButtonMaskFromId. The packet number tells a reader
// whether the state has changed since its last look.
struct VRControllerState001_t {
    std::uint32_t unPacketNum;
    std::uint64_t ulButtonPressed;
    std::uint64_t ulButtonTouched;
    VRControllerAxis_t rAxis[k_unControllerStateAxisCount];
};
using VRControllerState_t = VRControllerState001_t;
// The sum is 4 bytes of packet number, 4 of padding, 8 + 8 for the masks and 5 * 8 for the axes. A
// target that aligns 64-bit integers to 4 bytes would give 60 and stop here at compile time,
// instead of having each state request refused at run time.
static_assert(sizeof(VRControllerState_t) == 64, "the runtime is asked with a state size of 64 bytes");

struct VREvent_Data_t {
    std::uint64_t reserved[6];
};

struct VREvent_t {
    std::uint32_t eventType;
    TrackedDeviceIndex_t trackedDeviceIndex;
    float eventAgeSeconds;
    VREvent_Data_t data;
};

// For OpenGL the handle is no address: it carries the texture's number, widened to pointer size,
// and Submit narrows it back to 32 bits.
struct Texture_t {
    void* handle;
    ETextureType eType;
    EColorSpace eColorSpace;
};

struct VRTextureBounds_t {
    float uMin, vMin, uMax, vMax;
};

// The caller sets m_nSize to sizeof(Compositor_FrameTiming) before asking; with another value the
// request is refused and the other fields stay as they were.
struct Compositor_FrameTiming {
    std::uint32_t m_nSize;
    std::uint32_t m_nFrameIndex;
    std::uint32_t m_nNumFramePresents;
    float m_flSystemTimeInSeconds;
};

struct RenderModel_Vertex_t {
    HmdVector3_t vPosition;
    HmdVector3_t vNormal;
    float rfTextureCoord[2];
};
// The vertex is 12 bytes of position, 12 of normal and 8 of texture coordinates with no padding,
// so an array of them can go into a vertex buffer with a stride of 32.
static_assert(sizeof(RenderModel_Vertex_t) == 32, "vertices are 32 bytes apart");

// The texels are 4 bytes each, RGBA, in rows without padding: 64 x 64 takes 16,384 bytes. The
// record only points at them, and they are to be read no longer than until FreeTexture.
struct RenderModel_TextureMap_t {
    std::uint16_t unWidth;
    std::uint16_t unHeight;
    const std::uint8_t* rubTextureMapData;
};

// The index array holds three entries for each triangle, so a draw call needs unTriangleCount * 3.
// The texture is not part of the model: its id goes to LoadTexture_Async in a second request.
struct RenderModel_t {
    const RenderModel_Vertex_t* rVertexData;
    std::uint32_t unVertexCount;
    const std::uint16_t* rIndexData;
    std::uint32_t unTriangleCount;
    TextureID_t diffuseTextureId;
};

class IVRSystem {
public:
    void GetRecommendedRenderTargetSize(std::uint32_t* width, std::uint32_t* height);
    HmdMatrix44_t GetProjectionMatrix(EVREye eye, float nearZ, float farZ);
    HmdMatrix34_t GetEyeToHeadTransform(EVREye eye);
    void ResetSeatedZeroPose();
    ETrackedDeviceClass GetTrackedDeviceClass(TrackedDeviceIndex_t device);
    ETrackedControllerRole GetControllerRoleForTrackedDeviceIndex(TrackedDeviceIndex_t device);
    TrackedDeviceIndex_t GetTrackedDeviceIndexForControllerRole(ETrackedControllerRole role);
    // Pass sizeof(VRControllerState_t) as stateSize; another size gives false and writes nothing.
    // The two results are optional, and either pointer may be null.
    bool GetControllerStateWithPose(ETrackingUniverseOrigin origin, TrackedDeviceIndex_t device,
                                    VRControllerState_t* state, std::uint32_t stateSize,
                                    TrackedDevicePose_t* pose);
    // Returns the bytes needed with the closing zero, or 0 on an error other than a short buffer.
    // A caller can ask with no buffer first, take the returned size and ask again.
    std::uint32_t GetStringTrackedDeviceProperty(TrackedDeviceIndex_t device, ETrackedDeviceProperty property,
                                                 char* buffer, std::uint32_t bufferSize,
                                                 ETrackedPropertyError* error = nullptr);
    std::int32_t GetInt32TrackedDeviceProperty(TrackedDeviceIndex_t device, ETrackedDeviceProperty property,
                                               ETrackedPropertyError* error = nullptr);
    void TriggerHapticPulse(TrackedDeviceIndex_t device, std::uint32_t axis, unsigned short durationMicroseconds);
};

class IVRCompositor {
public:
    void SetTrackingSpace(ETrackingUniverseOrigin origin);
    void ForceInterleavedReprojectionOn(bool override);
    bool GetFrameTiming(Compositor_FrameTiming* timing, std::uint32_t framesAgo = 0);
    // Seconds until the compositor wants the next frame: how long
    // WaitGetPoses would block if called now (0 when it would not).
    float GetFrameTimeRemaining();
    // Blocks until the next frame is due, so it sets the pace of the drawing thread. The poses go
    // to the two arrays by device index, and a null array is skipped.
    EVRCompositorError WaitGetPoses(TrackedDevicePose_t* renderPoses, std::uint32_t renderPoseCount,
                                    TrackedDevicePose_t* gamePoses, std::uint32_t gamePoseCount);
    // Belongs after the frame's WaitGetPoses, left eye before right: a submission counts for the
    // frame that the latest wait began.
    EVRCompositorError Submit(EVREye eye, const Texture_t* texture, const VRTextureBounds_t* bounds = nullptr,
                              EVRSubmitFlags flags = Submit_Default);
    void PostPresentHandoff();
};

class IVRRenderModels {
public:
    // Meant to be called again while it answers VRRenderModelError_Loading. The model pointer is
    // written only with VRRenderModelError_None, and that model then has to go back through
    // FreeRenderModel.
    EVRRenderModelError LoadRenderModel_Async(const char* name, RenderModel_t** model);
    void FreeRenderModel(RenderModel_t* model);
    EVRRenderModelError LoadTexture_Async(TextureID_t id, RenderModel_TextureMap_t** texture);
    void FreeTexture(RenderModel_TextureMap_t* texture);
    const char* GetRenderModelErrorNameFromEnum(EVRRenderModelError error);
};

bool VR_IsRuntimeInstalled();
bool VR_IsHmdPresent();
// Checks the system interface version as the runtime's headers do: an
// unknown version shuts the runtime down again and reports 105.
IVRSystem* VR_Init(EVRInitError* error, EVRApplicationType type, const char* startupInfo = nullptr);
void VR_Shutdown();
bool VR_IsInterfaceVersionValid(const char* version);
const char* VR_GetVRInitErrorAsEnglishDescription(EVRInitError error);

// Null while the runtime is not initialised (and after a scripted quit).
IVRSystem* VRSystem();
// Can be null while VRSystem is not, since a runtime may come up without this interface; the same
// holds for VRRenderModels. Test each pointer by itself.
IVRCompositor* VRCompositor();
IVRRenderModels* VRRenderModels();

}  // namespace vr
