// Shader documents into a catalogue, and the include expansion of every
// stage of every entry. NUL bytes split the input into documents, so
// entries can include one another.
#include <memory>
#include <string_view>

#include "gl/shaders/ShaderIncludes.h"
#include "gl/shaders/ShaderManager.h"
#include "support/FuzzSupport.h"

namespace {

using Info = ShaderManager::ShaderInfo;

void ExpandStage(const ShaderManager& catalogue, String Info::*stage) {
    const ShaderIncludeLookup lookup = [&catalogue, stage](const String& name) -> const String* {
        for (const std::shared_ptr<Info>& entry : catalogue.Entries())
            if (entry->name == name) return &((*entry).*stage);
        return nullptr;
    };
    for (const std::shared_ptr<Info>& entry : catalogue.Entries()) {
        String expanded, failure;
        if (!ExpandShaderIncludes((*entry).*stage, lookup, &expanded, &failure) && failure.empty())
            fuzzsupport::Broken("a failed expansion names its directive");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzzsupport::Text(data, size);
    ShaderManager catalogue;
    for (int documents = 0; documents < 8 && !text.empty(); ++documents) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        ShaderManager::ParseDocument(catalogue, String(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    for (String Info::*stage : {&Info::vertexSource, &Info::geometrySource, &Info::fragmentSource})
        ExpandStage(catalogue, stage);
    return 0;
}
