/*
 * Turns GLSL sources into a linked GL program and keeps track of the one in use. The constructor
 * and SetSources both end in Build, which writes the defines into the fragment text, compiles the
 * stages, links them, and on success caches the uniform locations that later lookups read. Nothing
 * is thrown for a failed build: the outcome stays in linked_ and the errors are reported to the
 * log. Current and GL::ShadersEnabled are shared by all instances; Build sets the flag from the
 * driver's extensions, and Delete, Use and Unuse change nothing while it is false.
 */
#include "gl/shaders/Shader.h"

#include <vector>

#include "foundation/logging/Log.h"
#include "gl/shaders/ShaderSupport.h"
#include "gl/shaders/ShaderUniforms.h"
#include "platform/window/GLWindow.h"
#include "gl/window/ThreadContract.h"

namespace GL {
std::atomic<bool> ShadersEnabled{true};
}  // namespace GL

std::atomic<std::int32_t> ShaderObjectCount{1};

Shader* Shader::Current = nullptr;

namespace {

const char* const kSeparator = "##---------------------------------------------------------##";

bool DriverHasShaders() {
    return GLEW_ARB_vertex_shader && GLEW_ARB_vertex_program && GLEW_ARB_fragment_shader &&
           GLEW_ARB_fragment_program && GLEW_ARB_shader_objects;
}

// Geometry stages are core from 3.2 on; drivers offering them that way (Mesa
// among them) need not list either geometry-shader extension.
bool DriverHasGeometryStages() {
    return GLEW_VERSION_3_2 || DriverListsExtension("GL_ARB_geometry_shader4") ||
           DriverListsExtension("GL_EXT_geometry_shader4");
}

// Only the extensions know the program parameters; core geometry stages
// take them from the layout qualifiers in their GLSL.
void SetGeometryParameters(GLuint program, GLint vertexCount, GLint inputType, GLint outputType) {
    const struct {
        GLenum ext;
        GLenum arb;
        GLint value;
    } parameters[] = {
        {GL_GEOMETRY_VERTICES_OUT_EXT, GL_GEOMETRY_VERTICES_OUT_ARB, vertexCount},
        {GL_GEOMETRY_INPUT_TYPE_EXT, GL_GEOMETRY_INPUT_TYPE_ARB, inputType},
        {GL_GEOMETRY_OUTPUT_TYPE_EXT, GL_GEOMETRY_OUTPUT_TYPE_ARB, outputType},
    };
    if (vertexCount == 0 && inputType == 0 && outputType == 0) return;
    const bool ext = DriverListsExtension("GL_EXT_geometry_shader4");
    const bool arb = !ext && DriverListsExtension("GL_ARB_geometry_shader4");
    for (const auto& parameter : parameters) {
        // Zero means not given, so GL's own default for that parameter stays.
        if (parameter.value == 0) continue;
        if (ext)
            glProgramParameteriEXT(program, parameter.ext, parameter.value);
        else if (arb)
            glProgramParameteriARB(program, parameter.arb, parameter.value);
    }
}

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Position of "#define <name>" as a whole token at the start of a line or
// after blanks; npos when absent.
std::size_t FindDefine(const String& source, const String& name) {
    const String key = "#define " + name;
    for (std::size_t p = source.find(key); p != String::npos; p = source.find(key, p + 1)) {
        const std::size_t after = p + key.size();
        const bool startsToken = p == 0 || source[p - 1] == '\n' || source[p - 1] == ' ' || source[p - 1] == '\t';
        // Looking for N, "#define N_MAX 4" contains the key, but the '_' after it continues the
        // identifier, so the match is refused.
        const bool endsToken = after == source.size() || !IsIdentifierChar(source[after]);
        if (startsToken && endsToken) return p;
    }
    return String::npos;
}

// Where a new define goes: after a "#version" line that opens the source
// (nothing may precede it but white space), else at the very start.
std::size_t DefineInsertionPoint(String& source) {
    const std::size_t first = source.find_first_not_of(" \t\r\n");
    if (first == String::npos || source.compare(first, 8, "#version") != 0) return 0;
    const std::size_t end = source.find('\n', first);
    if (end != String::npos) return end + 1;
    // A version line that ends the text gets a line break first, or the define would land on that
    // same line.
    source += '\n';
    return source.size();
}

}  // namespace

Shader::Shader(const String& fragmentSource, const String& vertexSource, const String& geometrySource,
               std::int32_t vertexCount, std::int32_t inputType, std::int32_t outputType,
               const DefineList& defines)
    : vertexCount_(vertexCount), inputType_(inputType), outputType_(outputType) {
    ++ShaderObjectCount;
    // The result stays in IsLinked(), which the maker asks.
    static_cast<void>(SetSources(fragmentSource, vertexSource, geometrySource, defines));
}

Shader::~Shader() {
    // The program goes first: after a failed link the stages are still attached to it, and GL
    // keeps an attached shader alive until it is detached.
    Delete();
    ReleaseShaderObject(fragmentShader_);
    ReleaseShaderObject(geometryShader_);
    ReleaseShaderObject(vertexShader_);
}

bool Shader::SetSources(const String& fragmentSource, const String& vertexSource, const String& geometrySource,
                        const DefineList& defines) {
    fragmentSource_ = fragmentSource;
    vertexSource_ = vertexSource;
    geometrySource_ = geometrySource;
    return Build(defines);
}

bool Shader::Build(const DefineList& defines) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    linked_ = false;
    defines_ = defines;
    // Locations of an earlier program mean nothing for the new one.
    uniforms_.clear();
    if (!DriverHasShaders()) {
        GL::ShadersEnabled = false;
        Log("Shaders Not Enabled!");
        return linked_;
    }
    GL::ShadersEnabled = true;
    // Has to follow the setting of the flag to true: Delete returns at once while it is false, and
    // the old program's name would then be overwritten below.
    if (program_ != 0) Delete();
    // The stored text itself is edited, so GetFragmentSource shows the defines, and a rebuild
    // replaces them by name; one missing from the new list keeps its earlier line.
    if (!fragmentSource_.empty())
        for (const auto& [name, value] : defines_) InjectDefines(fragmentSource_, name, value);
    program_ = glCreateProgram();
    // Every step runs, so that each failure reaches the log.
    bool ok = BuildStage(GL_VERTEX_SHADER, vertexShader_, vertexSource_);
    // The call stands left of && so that an earlier failure cannot short-circuit it away.
    ok = BuildStage(GL_GEOMETRY_SHADER, geometryShader_, geometrySource_) && ok;
    ok = BuildStage(GL_FRAGMENT_SHADER, fragmentShader_, fragmentSource_) && ok;
    ok = Link() && ok;
    linked_ = ok;
    if (linked_) FillUniformCache();
    return linked_;
}

// Releases the stage's previous object, then compiles a new one. An empty source, or a geometry
// source on a driver without that stage, counts as success and leaves 0, which Link skips. A
// shader that fails to compile stays in its member until the next build or the destructor.
bool Shader::BuildStage(GLenum type, GLuint& shader, const String& source) {
    ReleaseShaderObject(shader);
    shader = 0;
    if (source.empty()) return true;
    if (type == GL_GEOMETRY_SHADER && !DriverHasGeometryStages()) return true;
    shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return true;
    Log(kSeparator);
    ReportErrors(program_, shader);
    Log(kSeparator);
    return false;
}

bool Shader::Link() {
    // Geometry parameters take effect at link time, so they must be set before glLinkProgram.
    SetGeometryParameters(program_, vertexCount_, inputType_, outputType_);
    const GLuint stages[] = {fragmentShader_, vertexShader_, geometryShader_};
    for (GLuint stage : stages)
        if (stage != 0) glAttachShader(program_, stage);
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        // The linked program holds its own executable, so the stage objects can be released or
        // rebuilt without touching it.
        for (GLuint stage : stages)
            if (stage != 0) glDetachShader(program_, stage);
        return true;
    }
    Log(kSeparator);
    ReportErrors(program_, program_);
    Log(kSeparator);
    return false;
}

void Shader::FillUniformCache() {
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    if (count <= 0 || longest <= 0) return;
    std::vector<GLchar> name(std::size_t(longest) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, GLuint(i), longest, &length, &size, &type, name.data());
        const String uniform(std::size_t(length), name.data());
        // The index i is not a location, hence the query by name. Members of uniform blocks are
        // active too but have no location, so they are cached as -1.
        uniforms_[uniform] = glGetUniformLocation(program_, uniform.c_str());
    }
}

void Shader::Delete() {
    if (!GL::ShadersEnabled) return;
    if (Current == this) {
        // glUseProgram needs a context; without one only the pointer is dropped.
        if (platform::GLWindow::IsContextCurrent()) glUseProgram(0);
        Current = nullptr;
    }
    linked_ = false;
    ReleaseProgramObject(program_);
    program_ = 0;
}

void Shader::InjectDefines(String& source, const String& name, const String& value) {
    const String line = "#define " + name + " " + value + "\n";
    const std::size_t existing = FindDefine(source, name);
    if (existing == String::npos) {
        // Each new define enters at the same point, so of two added in turn the later stands above
        // the earlier.
        source.insert(DefineInsertionPoint(source), line);
        return;
    }
    const std::size_t lineBreak = source.find('\n', existing);
    const std::size_t end = lineBreak == String::npos ? source.size() : lineBreak + 1;
    // The whole line is swapped, its line break included: with name N and value 8, "#define N 4"
    // becomes "#define N 8". A last line without a break always differs from the new one and so
    // gains it.
    if (source.compare(existing, end - existing, line) != 0) source.replace(existing, end - existing, line);
}

void Shader::ReportErrors(GLuint program, GLuint object) { ReportShaderErrors(program, object, &lastError_); }

void Shader::Use() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!GL::ShadersEnabled) return;
    Current = this;
    glUseProgram(program_);
}

void Shader::Unuse() {
    if (!GL::ShadersEnabled) return;
    Current = nullptr;
    glUseProgram(0);
}

GLint Shader::GetUniformLocation(const char* name) const {
    auto entry = uniforms_.find(String(name));
    // The glUniform calls silently ignore location -1, so setting an absent uniform through it has
    // no effect.
    return entry == uniforms_.end() ? -1 : entry->second;
}

void Shader::SetSolidColor(const Color* color) const { SetUniformColor(GetUniformLocation("SolidColor"), color); }
