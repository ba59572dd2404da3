#include "gl/shaders/glComputeShader.h"

#include <mutex>

#include "foundation/logging/Log.h"
#include "gl/shaders/ShaderSupport.h"
#include "gl/window/ThreadContract.h"

namespace {

// Both live to the end of the process: a shader held by a form that a
// global keeps is destroyed at exit, after function-local statics made
// later than that global are gone.
std::mutex& RegistryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<String, glComputeShader*>& RegistryMap() {
    static auto* registry = new std::map<String, glComputeShader*>;
    return *registry;
}

}  // namespace

glComputeShader::glComputeShader(const char* source, const String& name) : name_(name) {
    computeShader_ = glCreateShader(GL_COMPUTE_SHADER);
    program_ = glCreateProgram();
    // The result stays in IsLinked(), which the maker asks.
    static_cast<void>(Compile(FormatShaderSource(source) + "\n\n"));
    if (!name_.empty()) {
        std::lock_guard<std::mutex> guard(RegistryLock());
        RegistryMap()[name_] = this;
    }
}

glComputeShader::~glComputeShader() {
    if (!name_.empty()) {
        // Left in place, the entry would point at freed memory for the editor
        // to dereference.
        std::lock_guard<std::mutex> guard(RegistryLock());
        auto entry = RegistryMap().find(name_);
        if (entry != RegistryMap().end() && entry->second == this) entry->second = nullptr;
    }
    ReleaseProgramObject(program_);
    ReleaseShaderObject(computeShader_);
}

bool glComputeShader::Compile(const String& source) {
    CHECK_CURRENT_CONTEXT();
    linked_ = false;
    auto fail = [&] {
        ReportErrors(computeShader_);
        Log("Shader Error: " + source.NumberLines() + "\n");
        return false;
    };
    const GLchar* text = source.c_str();
    glShaderSource(computeShader_, 1, &text, nullptr);
    glCompileShader(computeShader_);
    GLint status = GL_FALSE;
    glGetShaderiv(computeShader_, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) return fail();

    glAttachShader(program_, computeShader_);
    glLinkProgram(program_);
    glDetachShader(program_, computeShader_);
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) return fail();
    linked_ = true;
    return true;
}

void glComputeShader::ReportErrors(GLuint object) { ReportShaderErrors(program_, object, &lastError_); }

std::map<String, glComputeShader*> glComputeShader::Registry() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    return RegistryMap();
}

glComputeShader* glComputeShader::Registered(const String& name) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto entry = RegistryMap().find(name);
    return entry == RegistryMap().end() ? nullptr : entry->second;
}

bool glComputeShader::WithRegistered(const String& name, const std::function<void(glComputeShader&)>& use) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto entry = RegistryMap().find(name);
    if (entry == RegistryMap().end() || !entry->second) return false;
    use(*entry->second);
    return true;
}
