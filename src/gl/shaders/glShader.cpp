/*
 * Compiles up to three stages held as text and links them into one program. The constructor
 * creates the GL objects once, and each Compile() reuses them, so the program id stays the same
 * across recompiles. A stage is attached only after it compiles and is detached again on both
 * success and failure, which lets the next attempt start with nothing attached. Failures go to the
 * log and to the last error text.
 */
#include "gl/shaders/glShader.h"

#include <array>

#include "foundation/logging/Log.h"
#include "gl/shaders/ShaderSupport.h"
#include "gl/window/ThreadContract.h"

glShader::glShader(const char* vertexSource, const char* geometrySource, const char* fragmentSource) {
    vertexShader_ = glCreateShader(GL_VERTEX_SHADER);
    geometryShader_ = glCreateShader(GL_GEOMETRY_SHADER);
    fragmentShader_ = glCreateShader(GL_FRAGMENT_SHADER);
    program_ = glCreateProgram();
    // The result stays in IsLinked(), which the maker asks.
    static_cast<void>(Compile(FormatShaderSource(vertexSource), FormatShaderSource(geometrySource),
                              FormatShaderSource(fragmentSource)));
}

glShader::~glShader() {
    ReleaseProgramObject(program_);
    ReleaseShaderObject(vertexShader_);
    ReleaseShaderObject(geometryShader_);
    ReleaseShaderObject(fragmentShader_);
}

bool glShader::Compile(const String& vertexSource, const String& geometrySource, const String& fragmentSource) {
    CHECK_CURRENT_CONTEXT();
    // Cleared first so that each early return leaves it false. It describes the latest attempt:
    // when a stage fails to compile, glLinkProgram() is not reached and program_ keeps the
    // executable of an earlier successful link.
    linked_ = false;
    // The source is held by reference, so the table must not outlive the arguments of this call.
    struct Stage {
        GLuint shader;
        const String& source;
        const char* prefix;
    };
    const std::array<Stage, 3> stages = {{
        {vertexShader_, vertexSource, "Vert Shader Error: "},
        {geometryShader_, geometrySource, "Geom Shader Error: "},
        {fragmentShader_, fragmentSource, "Frag Shader Error: "},
    }};
    // A lone character (a line break left by formatting) is no stage.
    auto present = [](const Stage& stage) { return stage.source.size() > 1; };
    // A stage left attached by a failed attempt would be linked into the
    // next one, even when that one has no such stage.
    auto detachAttached = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (present(stages[i])) glDetachShader(program_, stages[i].shader);
    };

    for (std::size_t i = 0; i < stages.size(); ++i) {
        const Stage& stage = stages[i];
        if (!present(stage)) continue;
        const GLchar* text = stage.source.c_str();
        const GLint length = GLint(stage.source.size());
        glShaderSource(stage.shader, 1, &text, &length);
        glCompileShader(stage.shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(stage.shader, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            Log(stage.prefix + stage.source.NumberLines() + "\n");
            ReportErrors(stage.shader);
            // Only the stages before i can be attached. If the fragment stage (i = 2) fails, the
            // vertex stage and, when present, the geometry stage are detached.
            detachAttached(i);
            return false;
        }
        glAttachShader(program_, stage.shader);
    }

    glLinkProgram(program_);
    // Detaching after the link does not affect the linked program, so this comes before the status
    // is known and serves both outcomes.
    detachAttached(stages.size());

    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // The program is passed as the object too, so that its link log reaches lastError_.
        ReportErrors(program_);
        return false;
    }
    linked_ = true;
    return true;
}

void glShader::ReportErrors(GLuint object) { ReportShaderErrors(program_, object, &lastError_); }
