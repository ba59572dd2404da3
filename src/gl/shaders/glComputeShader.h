#pragma once
// A GLSL compute program built from text held in the code (image filters,
// volume tools). Programs with a name are listed in a process-wide registry,
// where the compute-shader editor finds them. Runs on a thread with a
// current context.
#include <GL/glew.h>

#include <functional>
#include <map>

#include "foundation/text/String.h"

class glComputeShader {
public:
    // Lays the source out (FormatShaderSource), appends two line breaks,
    // compiles and links (check IsLinked()); a non-empty name enters the
    // program in the registry, replacing an entry of that name.
    glComputeShader(const char* source, const String& name);
    // The registry keeps the name listed, pointing at nothing.
    ~glComputeShader();
    glComputeShader(const glComputeShader&) = delete;
    glComputeShader& operator=(const glComputeShader&) = delete;

    // Compiles the source as given (the editor passes edited text) and links.
    [[nodiscard]] bool Compile(const String& source);
    // Logs the object's and the program's info logs.
    void ReportErrors(GLuint object);

    const String& GetName() const { return name_; }
    GLuint GetShader() const { return computeShader_; }
    GLuint GetProgram() const { return program_; }
    bool IsLinked() const { return linked_; }
    const String& GetLastError() const { return lastError_; }

    // A copy of the registry: name to program, null for a program that is
    // gone. Programs are made on both GL threads, so the registry is locked.
    static std::map<String, glComputeShader*> Registry();
    // The program registered under `name`; null when none or gone.
    static glComputeShader* Registered(const String& name);
    // Runs `use` with the program registered under `name` while the registry
    // is held, so another thread cannot destroy the program meanwhile; false,
    // running nothing, when none is registered or it is gone. `use` must not
    // make or destroy a named program.
    static bool WithRegistered(const String& name, const std::function<void(glComputeShader&)>& use);

private:
    String name_;
    GLuint computeShader_ = 0;
    GLuint program_ = 0;
    bool linked_ = false;
    String lastError_;
};
