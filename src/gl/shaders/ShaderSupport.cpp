/*
 * Helpers for programs built from GLSL text: they lay out the source, check for extensions,
 * collect the driver's error logs and release GL objects. ReportShaderErrors() draws on
 * ReadInfoLog(), which accepts shaders and programs alike.
 */
#include "gl/shaders/ShaderSupport.h"

#include "foundation/logging/Log.h"
#include "gl/textures/SharedGLObjects.h"

// "main(){a=b;}" becomes six lines: "main()", "{", "a=b;", an indented blank, "}" and a last
// indented blank. No replacement inserts a character that a later one searches for.
String FormatShaderSource(const String& source) {
    return source.ReplaceAll(";", ";\n\t").ReplaceAll("{", "\n{\n\t").ReplaceAll("}", "\n}\n\t");
}

bool DriverListsExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, GLuint(i));
        // Whole names are compared, so a longer extension name with the same beginning does not
        // match.
        if (extension && String(reinterpret_cast<const char*>(extension)) == name) return true;
    }
    return false;
}

String ReadInfoLog(GLuint object) {
    if (object == 0) return String();
    const bool isShader = glIsShader(object) == GL_TRUE;
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return String();
    // The reported length includes the terminating null but `written` does not: a log of 5
    // characters gives 6 and 5, and the resize below drops the extra one.
    String text(std::size_t(length), '\0');
    GLsizei written = 0;
    if (isShader)
        glGetShaderInfoLog(object, length, &written, text.data());
    else
        glGetProgramInfoLog(object, length, &written, text.data());
    text.resize(std::size_t(written > 0 ? written : 0));
    return text;
}

void ReportShaderErrors(GLuint program, GLuint object, String* lastError) {
    const String objectLog = ReadInfoLog(object);
    if (!objectLog.empty()) {
        // An empty object log leaves *lastError as it was, possibly with an earlier message.
        if (lastError) *lastError = objectLog;
        Log("Shader Error: " + objectLog + "\n");
    }
    Log("Shader Error: " + ReadInfoLog(program) + "\n");
}

void ReleaseShaderObject(GLuint shader) {
    ReleaseSharedGLObject(shader, [](GLuint object) { glDeleteShader(object); }, "Delete Shader");
}

void ReleaseProgramObject(GLuint program) {
    ReleaseSharedGLObject(program, [](GLuint object) { glDeleteProgram(object); }, "Delete Program");
}
