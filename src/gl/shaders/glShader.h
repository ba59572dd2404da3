#pragma once
// A GLSL program built from text held in the code (the ray caster, the
// multi-volume slice programs, GUI and tool programs): a vertex, an optional
// geometry and a fragment stage. Runs on a thread with a current context.
#include <GL/glew.h>

#include "foundation/text/String.h"

class glShader {
public:
    // Null sources count as empty; an empty geometry source means no
    // geometry stage. The sources are laid out (FormatShaderSource) and
    // compiled at once: check IsLinked().
    glShader(const char* vertexSource, const char* geometrySource, const char* fragmentSource);
    ~glShader();
    glShader(const glShader&) = delete;
    glShader& operator=(const glShader&) = delete;

    // Compiles the stages whose source has more than one character, links,
    // and keeps the result in the linked flag. A failed stage logs its
    // numbered source and the info logs.
    [[nodiscard]] bool Compile(const String& vertexSource, const String& geometrySource, const String& fragmentSource);
    // Logs the object's and the program's info logs.
    void ReportErrors(GLuint object);

    GLuint GetProgram() const { return program_; }
    bool IsLinked() const { return linked_; }
    const String& GetLastError() const { return lastError_; }

private:
    GLuint vertexShader_ = 0;
    GLuint geometryShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint program_ = 0;
    bool linked_ = false;
    String lastError_;
};
