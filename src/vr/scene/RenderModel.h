#pragma once
// The runtime's 3D models of tracked devices in OpenGL form, loaded once per
// name and shared by every controller through the process's cache, and the
// small program that draws them. Main thread with the render context
// current, except GetTrackedDeviceString (any thread).
#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "vr/sim/OpenVR.h"

class RenderModel {
public:
    explicit RenderModel(String name);
    ~RenderModel();
    RenderModel(const RenderModel&) = delete;
    RenderModel& operator=(const RenderModel&) = delete;

    // Uploads the runtime's vertices (32 bytes each), 16-bit indices and
    // RGBA texture. There is no failing path: always true.
    bool Init(const vr::RenderModel_t& model, const vr::RenderModel_TextureMap_t& texture);

    GLuint VertexBuffer = 0;
    GLuint IndexBuffer = 0;
    GLuint VertexArray = 0;
    GLuint Texture = 0;
    std::uint32_t IndexCount = 0;
    const String Name;
};

enum class RenderModelState { Ready, Loading, Failed };

struct RenderModelAnswer {
    std::shared_ptr<RenderModel> model;
    RenderModelState state = RenderModelState::Failed;
};

// A model the runtime is still loading is polled at most this often per
// call, 1 ms apart, so one frame never waits long; the next frame asks again.
inline constexpr int kRenderModelPollsPerCall = 20;
// After this long of "still loading" a name is given up with
// "Unable to load render model <name> - VRRenderModelError_Loading".
inline constexpr double kRenderModelGiveUpMs = 10000;

// The cached model of that name; else loads it from the runtime. Failures
// log "Unable to load render model %s - %s", "Unable to load render texture
// id:%d for render model %s" or "Unable to create GL model from render
// model %s" and answer Failed; a model still loading answers Loading.
RenderModelAnswer FindOrLoadRenderModel(const String& name);
// How many models the cache holds, and a way to empty it (tests).
std::size_t RenderModelCacheSize();
void ClearRenderModelCache();

// The model program, or 0 when it does not compile or link ("Shader Error: "
// and the info log).
GLuint CompileRenderModelProgram();
// Logs the shader's info log, or else the program's, after "Shader Error: ".
void ReportShaderErrors(GLuint shader, GLuint program);

// A device's text property; empty when the runtime has none.
String GetTrackedDeviceString(std::uint32_t device, vr::ETrackedDeviceProperty property);
