#pragma once
// The shader catalogue: named GLSL programs and reusable source fragments
// read from the XML shader documents among the text resources (ids 1000 to
// 1100). Filled at start-up on the main thread and afterwards only read, or
// rebuilt there by the shader editor; it takes no lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "gl/shaders/Shader.h"
#include "resources/EmbeddedResources.h"

class ShaderManager {
public:
    // Entry kinds, from the document's "Type".
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kHeader = 1;
    static constexpr std::int32_t kFull = 2;

    struct ShaderInfo {
        std::int32_t kind = kPlain;
        String name;
        // As in the document: include lines stay unexpanded, so a rebuild
        // picks up edited headers.
        String fragmentSource;
        String geometrySource;
        String vertexSource;
        std::int32_t vertexCount = 0;
        std::int32_t inputType = 0;   // primitive type as GL numbers them (4 triangles)
        std::int32_t outputType = 0;  // (3 line strip)
        std::shared_ptr<Shader> shader;  // empty until built

        // Expands the includes and builds or rebuilds the program. A failure
        // is logged and shown in a "Shader Error" box.
        [[nodiscard]] bool Build();
    };

    // Makes a new catalogue current, reads every shader document of the
    // program's resources into it, and builds it.
    [[nodiscard]] static bool LoadShaders();
    // The same from another resource table.
    [[nodiscard]] static bool LoadShaders(resources::ResourceTable table);
    // Appends the document's "Shader" element as an entry; false, appending
    // nothing, when the text is no XML document with that element.
    [[nodiscard]] static bool ParseDocument(ShaderManager& catalogue, const String& text);
    // Builds every "Full" entry of the current catalogue, going on after a
    // failure; true when all built.
    [[nodiscard]] static bool BuildAll();
    // The first entry of the current catalogue with exactly that name.
    static std::shared_ptr<ShaderInfo> FindInfo(const String& name);
    // The entry's built program; empty when there is no such entry or it was
    // never built.
    static std::shared_ptr<Shader> GetShader(const String& name);

    // The catalogue in force; empty before the start-up load.
    static std::shared_ptr<ShaderManager> Current();
    static void SetCurrent(std::shared_ptr<ShaderManager> catalogue);

    const std::vector<std::shared_ptr<ShaderInfo>>& Entries() const { return entries_; }

    static constexpr int kFirstDocument = 1000;
    static constexpr int kLastDocument = 1100;

private:
    std::vector<std::shared_ptr<ShaderInfo>> entries_;
};
