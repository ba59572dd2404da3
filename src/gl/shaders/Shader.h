#pragma once
// A program of the shader catalogue (ShaderManager): built from expanded
// catalogue sources, with defines injected into its fragment stage and a
// cache of its active uniforms' locations. Built, used and deleted on the
// main thread with the render context current.
#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

namespace GL {
// False when the driver lacks the shader extensions; then no catalogue
// program is built or made current.
extern std::atomic<bool> ShadersEnabled;
}  // namespace GL

// How many Shader objects the process has made, starting at 1; a rebuild of
// an existing one does not count. The shader editor refills its list when
// this changes.
extern std::atomic<std::int32_t> ShaderObjectCount;

class Shader {
public:
    // (name, value) pairs, injected into the fragment source in order.
    using DefineList = std::vector<std::pair<String, String>>;

    // Stores the sources and the geometry parameters and builds.
    Shader(const String& fragmentSource, const String& vertexSource, const String& geometrySource,
           std::int32_t vertexCount, std::int32_t inputType, std::int32_t outputType,
           const DefineList& defines);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Replaces the three sources (the geometry parameters stay) and builds.
    [[nodiscard]] bool SetSources(const String& fragmentSource, const String& vertexSource, const String& geometrySource,
                    const DefineList& defines);
    // Compiles every present stage and links, always running all four steps
    // so that every failure is logged; fills the uniform cache when linked.
    [[nodiscard]] bool Build(const DefineList& defines);
    // Deletes the program (no program is current afterwards when it was).
    void Delete();

    // Sets "#define <name> <value>" in `source`: an existing define of that
    // name is replaced when it differs; a new one goes after a leading
    // "#version" line, or at the very start when there is none.
    static void InjectDefines(String& source, const String& name, const String& value);

    // Logs the object's info log when there is one (kept as the last error),
    // then the program's.
    void ReportErrors(GLuint program, GLuint object);

    void Use();
    static void Unuse();
    // From the uniform cache; -1 for a name the program does not use. A null
    // name counts as empty.
    GLint GetUniformLocation(const char* name) const;
    void SetSolidColor(const Color* color) const;

    bool IsLinked() const { return linked_; }
    GLuint GetProgram() const { return program_; }
    const String& GetLastError() const { return lastError_; }
    const String& GetVertexSource() const { return vertexSource_; }
    const String& GetGeometrySource() const { return geometrySource_; }
    const String& GetFragmentSource() const { return fragmentSource_; }
    const std::map<String, std::int32_t>& GetUniformCache() const { return uniforms_; }

    // The program made current last by Use(); null after Unuse().
    static Shader* Current;

private:
    [[nodiscard]] bool BuildStage(GLenum type, GLuint& shader, const String& source);
    [[nodiscard]] bool Link();
    void FillUniformCache();

    std::map<String, std::int32_t> uniforms_;
    DefineList defines_;
    String vertexSource_;
    String geometrySource_;
    String fragmentSource_;
    String lastError_;
    bool linked_ = false;
    std::int32_t vertexCount_ = 0;
    std::int32_t inputType_ = 0;
    std::int32_t outputType_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint geometryShader_ = 0;
    GLuint vertexShader_ = 0;
    GLuint program_ = 0;
};
