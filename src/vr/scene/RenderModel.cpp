/*
 * Loads device models from the OpenVR runtime, uploads them to OpenGL and keeps them in one cache
 * for the process; it also builds the program that draws them. A lookup searches the cache first,
 * then runs two asynchronous loads, geometry before texture because the geometry carries the
 * texture's id. Unfinished loads are remembered by name, so later calls carry on until the model
 * is ready, fails or takes too long. The cache lock is held through a whole lookup, polling
 * included, so other users of the cache wait for it.
 */
#include "vr/scene/RenderModel.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"

namespace {

// Locations 0, 1 and 2 must match the attribute pointers set in RenderModel::Init. The
// compatibility profile is needed for gl_ModelViewProjectionMatrix.
const char* const kVertexSource =
    "#version 410 compatibility\nuniform mat4 matrix;\nlayout(location = 0) in vec4 position;\nlayout(location = 1) "
    "in vec3 v3NormalIn;\nlayout(location = 2) in vec2 v2TexCoordsIn;\nout vec2 v2TexCoord;\nvoid main()\n{\n\tv2TexCoord "
    "= v2TexCoordsIn;\n\tgl_Position = gl_ModelViewProjectionMatrix * matrix * vec4(position.xyz, 1);\n}\n";
const char* const kFragmentSource =
    "#version 410 compatibility\nuniform sampler2D diffuse;\nin vec2 v2TexCoord;\nout vec4 outputColor;\nvoid "
    "main()\n{\n   outputColor = texture( diffuse, v2TexCoord);\n}\n";

// A name the runtime answered "still loading" for: when that began, and the
// runtime's model once it is in while its texture is still loading.
struct PendingLoad {
    double since = 0;
    vr::RenderModel_t* model = nullptr;
};

struct Cache {
    std::mutex lock;
    std::vector<std::shared_ptr<RenderModel>> models;
    std::map<std::string, PendingLoad> pending;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Asks until the answer is not "loading", at most the per-call number of
// times, 1 ms apart.
template <typename Ask>
vr::EVRRenderModelError Poll(Ask ask) {
    // The sleep also follows the last ask, so a round that stays "loading" sleeps 20 times, at
    // least 20 ms in all.
    vr::EVRRenderModelError error = vr::VRRenderModelError_Loading;
    for (int poll = 0; poll < kRenderModelPollsPerCall; ++poll) {
        error = ask();
        if (error != vr::VRRenderModelError_Loading) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return error;
}

RenderModelAnswer Failed() { return RenderModelAnswer{nullptr, RenderModelState::Failed}; }

// Still loading: Loading, or Failed (logged) once the wait is too long.
RenderModelAnswer StillLoading(vr::IVRRenderModels& models, Cache& cache, const std::string& name) {
    PendingLoad& pending = cache.pending[name];
    // A wait of 9999 ms still answers Loading; at 10000 ms the name is given up. Its entry is then
    // erased, so a later call for that name starts a new wait.
    if (MonotonicMilliseconds() - pending.since < kRenderModelGiveUpMs)
        return RenderModelAnswer{nullptr, RenderModelState::Loading};
    // The model is freed before the erase because pending refers into the map entry that the erase
    // destroys.
    if (pending.model) models.FreeRenderModel(pending.model);
    cache.pending.erase(name);
    Log(String("Unable to load render model ") + name.c_str() + " - " +
        models.GetRenderModelErrorNameFromEnum(vr::VRRenderModelError_Loading));
    return Failed();
}

}  // namespace

RenderModel::RenderModel(String name) : Name(std::move(name)) {}

RenderModel::~RenderModel() {
    // A zero vertex buffer means Init never ran, so there is nothing to delete and no OpenGL call
    // is made.
    if (VertexBuffer == 0) return;
    glDeleteBuffers(1, &IndexBuffer);
    glDeleteVertexArrays(1, &VertexArray);
    glDeleteBuffers(1, &VertexBuffer);
    glDeleteTextures(1, &Texture);
    IndexBuffer = VertexArray = VertexBuffer = Texture = 0;
}

bool RenderModel::Init(const vr::RenderModel_t& model, const vr::RenderModel_TextureMap_t& texture) {
    glGenVertexArrays(1, &VertexArray);
    glBindVertexArray(VertexArray);
    glGenBuffers(1, &VertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(vr::RenderModel_Vertex_t) * model.unVertexCount), model.rVertexData,
                 GL_STATIC_DRAW);
    // One vertex is three position floats, three normal floats and two texture coordinates:
    // offsets 0, 12 and 24 in a stride of 32 bytes.
    const GLsizei stride = sizeof(vr::RenderModel_Vertex_t);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));

    glGenBuffers(1, &IndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, IndexBuffer);
    // Three 16-bit indices make a triangle, so 100 triangles take 300 indices or 600 bytes.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(std::uint16_t) * model.unTriangleCount * 3),
                 model.rIndexData, GL_STATIC_DRAW);
    // The vertex array must be unbound first: it records the index buffer binding, and clearing
    // that binding while the array is bound would leave it without indices.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    glGenTextures(1, &Texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.unWidth, texture.unHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.rubTextureMapData);
    // The minifying filter set below reads mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (GLEW_EXT_texture_filter_anisotropic) {
        GLfloat largest = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, largest);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    IndexCount = model.unTriangleCount * 3;
    return true;
}

RenderModelAnswer FindOrLoadRenderModel(const String& name) {
    Cache& cache = TheCache();
    std::lock_guard hold(cache.lock);
    for (const std::shared_ptr<RenderModel>& model : cache.models)
        if (model->Name == name) return RenderModelAnswer{model, RenderModelState::Ready};
    vr::IVRRenderModels* models = vr::VRRenderModels();
    // This comes after the cache search, so models already loaded are still served when the
    // runtime is gone.
    if (!models) return Failed();

    const std::string key = name.c_str();
    // Only the first request sets the start time; setting it on each call would keep the give-up
    // limit from ever being reached.
    if (!cache.pending.count(key)) cache.pending[key].since = MonotonicMilliseconds();
    PendingLoad& pending = cache.pending[key];
    // Geometry kept from an earlier call is reused, so only the texture is asked for again.
    if (!pending.model) {
        vr::RenderModel_t* loaded = nullptr;
        const vr::EVRRenderModelError error = Poll([&] { return models->LoadRenderModel_Async(key.c_str(), &loaded); });
        // StillLoading may erase the entry that pending refers to, so its answer is returned at
        // once.
        if (error == vr::VRRenderModelError_Loading) return StillLoading(*models, cache, key);
        if (error != vr::VRRenderModelError_None || !loaded) {
            cache.pending.erase(key);
            Log(String("Unable to load render model ") + key.c_str() + " - " +
                models->GetRenderModelErrorNameFromEnum(error));
            return Failed();
        }
        pending.model = loaded;
    }

    // The pointer is copied out because the entry is erased below while the model is still needed.
    // After that erase this function alone must free it.
    vr::RenderModel_t* model = pending.model;
    vr::RenderModel_TextureMap_t* texture = nullptr;
    const vr::EVRRenderModelError error =
        Poll([&] { return models->LoadTexture_Async(model->diffuseTextureId, &texture); });
    if (error == vr::VRRenderModelError_Loading) return StillLoading(*models, cache, key);
    cache.pending.erase(key);
    if (error != vr::VRRenderModelError_None || !texture) {
        Log(String("Unable to load render texture id:") + std::to_string(model->diffuseTextureId).c_str() +
            " for render model " + key.c_str());
        models->FreeRenderModel(model);
        return Failed();
    }

    auto made = std::make_shared<RenderModel>(name);
    RenderModelAnswer answer = Failed();
    if (made->Init(*model, *texture)) {
        cache.models.push_back(made);
        answer = RenderModelAnswer{made, RenderModelState::Ready};
    } else {
        Log(String("Unable to create GL model from render model ") + key.c_str());
    }
    // OpenGL has its own copies by now, so the runtime's data is released whether or not Init
    // succeeded.
    models->FreeRenderModel(model);
    models->FreeTexture(texture);
    return answer;
}

std::size_t RenderModelCacheSize() {
    Cache& cache = TheCache();
    std::lock_guard hold(cache.lock);
    return cache.models.size();
}

void ClearRenderModelCache() {
    Cache& cache = TheCache();
    std::lock_guard hold(cache.lock);
    // This drops only the cache's share: a model still held elsewhere lives until its last holder
    // lets go.
    cache.models.clear();
    vr::IVRRenderModels* models = vr::VRRenderModels();
    // Half-finished loads hold geometry owned by the runtime, which must be given back before
    // their entries vanish.
    for (auto& [name, pending] : cache.pending)
        if (pending.model && models) models->FreeRenderModel(pending.model);
    cache.pending.clear();
}

void ReportShaderErrors(GLuint shader, GLuint program) {
    GLint length = 0;
    // A failed link passes the program as the shader too; glIsShader rejects it, length stays 0
    // and the program's log is used instead.
    if (shader != 0 && glIsShader(shader)) glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::string log(std::size_t(length), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        Log(String("Shader Error: ") + log.c_str());
        return;
    }
    if (program == 0) return;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(length) * 2 + 1, ' ');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length * 2, &written, log.data());
    // The buffer is larger than the log, so it is cut to the characters written, which leaves out
    // the terminator.
    log.resize(std::size_t(written > 0 ? written : 0));
    Log(String("Shader Error: ") + log.c_str());
}

namespace {

// Compiles and attaches one stage; false (program and shader deleted) on failure.
bool AttachStage(GLuint program, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 1) {
        ReportShaderErrors(shader, program);
        glDeleteProgram(program);
        glDeleteShader(shader);
        return false;
    }
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion here and goes away together with the program.
    glDeleteShader(shader);
    return true;
}

}  // namespace

GLuint CompileRenderModelProgram() {
    const GLuint program = glCreateProgram();
    if (!AttachStage(program, GL_VERTEX_SHADER, kVertexSource)) return 0;
    if (!AttachStage(program, GL_FRAGMENT_SHADER, kFragmentSource)) return 0;
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 1) {
        ReportShaderErrors(program, program);
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    glUseProgram(0);
    return program;
}

String GetTrackedDeviceString(std::uint32_t device, vr::ETrackedDeviceProperty property) {
    vr::IVRSystem* system = vr::VRSystem();
    if (!system) return String();
    // The first call, without a buffer, only asks for the size; the second fills the text. The
    // spare zeroed byte keeps it terminated.
    const std::uint32_t length = system->GetStringTrackedDeviceProperty(device, property, nullptr, 0);
    if (length == 0) return String();
    std::vector<char> buffer(length + 1, '\0');
    system->GetStringTrackedDeviceProperty(device, property, buffer.data(), length);
    return String(buffer.data());
}
