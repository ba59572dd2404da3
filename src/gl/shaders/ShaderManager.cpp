/*
 * Reads XML shader documents into a catalogue of named entries and turns those of kind kFull into
 * GL programs. Loading puts a fresh catalogue in force, parses the documents into it and only then
 * builds, because the include lookup in ShaderInfo::Build() searches whichever catalogue is
 * current. Each stage's includes are expanded first, and the three results go to the entry's
 * Shader together. FindInfo() and GetShader() read the same shared pointer, so SetCurrent()
 * redirects them at once.
 */
#include "gl/shaders/ShaderManager.h"

#include <tinyxml2.h>

#include "foundation/logging/Log.h"
#include "foundation/files/Resource.h"
#include "gl/shaders/ShaderIncludes.h"
#include "platform/dialogs/MessageBox.h"
#include "gl/window/ThreadContract.h"

namespace {

std::shared_ptr<ShaderManager>& CurrentCatalogue() {
    static std::shared_ptr<ShaderManager> catalogue;
    return catalogue;
}

// A stage's source: the text of the element's first child (its CDATA
// section), trimmed, with one line break before and after. No element, or
// one without text, is no stage.
String StageSource(const tinyxml2::XMLElement* shader, const char* stage) {
    const tinyxml2::XMLElement* element = shader->FirstChildElement(stage);
    if (!element) return String();
    // Only the first child counts: an XML comment placed before the CDATA section leaves the stage
    // empty.
    const tinyxml2::XMLNode* first = element->FirstChild();
    if (!first || !first->ToText()) return String();
    String source(1, '\n');
    source += String(first->Value()).Trim();
    source += '\n';
    return source;
}

void ShowBuildFailure(const String& text) {
    platform::ShowSystemMessageBox("Shader Error", text, platform::MessageBoxButtons::Ok);
}

}  // namespace

std::shared_ptr<ShaderManager> ShaderManager::Current() { return CurrentCatalogue(); }

void ShaderManager::SetCurrent(std::shared_ptr<ShaderManager> catalogue) { CurrentCatalogue() = std::move(catalogue); }

bool ShaderManager::LoadShaders() { return LoadShaders(resources::BuiltInResources()); }

bool ShaderManager::LoadShaders(resources::ResourceTable table) {
    CHECK_MAIN_THREAD();
    auto catalogue = std::make_shared<ShaderManager>();
    // The new catalogue is in force before it is filled and stays so when a build fails, so the
    // programs that did build can still be fetched.
    SetCurrent(catalogue);
    for (int id = kFirstDocument; id <= kLastDocument; ++id) {
        const String text = LoadTextResource(table, id);
        // A document without a shader adds nothing; the others still load.
        if (!text.empty()) static_cast<void>(ParseDocument(*catalogue, text));
    }
    // Building waits for the last document because an entry may include one with a higher id:
    // document 1003 can use a header read from 1050.
    return BuildAll();
}

bool ShaderManager::ParseDocument(ShaderManager& catalogue, const String& text) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* shader = document.FirstChildElement("Shader");
    if (!shader) return false;

    auto info = std::make_shared<ShaderInfo>();
    const String type = shader->Attribute("Type");
    // Any other type text gives kPlain, which BuildAll() passes over just as it does headers.
    // Names are not checked for duplicates: both entries are stored, and FindInfo() returns the
    // one appended first.
    info->kind = type == "Header" ? kHeader : type == "Full" ? kFull : kPlain;
    info->name = String(shader->Attribute("Name"));
    info->fragmentSource = StageSource(shader, "Frag");
    info->geometrySource = StageSource(shader, "Geom");
    info->vertexSource = StageSource(shader, "Vert");
    if (const tinyxml2::XMLElement* geometry = shader->FirstChildElement("Geom")) {
        info->vertexCount = geometry->IntAttribute("VertexCount");
        info->inputType = geometry->IntAttribute("InputType");
        info->outputType = geometry->IntAttribute("OutputType");
    }
    catalogue.entries_.push_back(std::move(info));
    return true;
}

bool ShaderManager::BuildAll() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    auto catalogue = Current();
    if (!catalogue) return false;
    bool all = true;
    // Build() stands left of the && so that it runs even when `all` is already false; with the
    // operands swapped, the first failure would skip the remaining entries.
    for (const auto& info : catalogue->entries_)
        if (info->kind == kFull) all = info->Build() && all;
    return all;
}

std::shared_ptr<ShaderManager::ShaderInfo> ShaderManager::FindInfo(const String& name) {
    auto catalogue = Current();
    if (!catalogue) return nullptr;
    for (const auto& info : catalogue->entries_)
        if (info->name == name) return info;
    return nullptr;
}

// A non-null result may still be a program that failed to link, since Build() keeps the Shader
// object either way; IsLinked() tells.
std::shared_ptr<Shader> ShaderManager::GetShader(const String& name) {
    auto info = FindInfo(name);
    return info ? info->shader : nullptr;
}

bool ShaderManager::ShaderInfo::Build() {
    if (!Current()) return false;

    String vertex;
    String fragment;
    String geometry;
    // Each stage includes the same stage of the named entry.
    struct Stage {
        String ShaderInfo::*member;
        String* expanded;
    };
    const Stage stages[] = {
        {&ShaderInfo::vertexSource, &vertex},
        {&ShaderInfo::fragmentSource, &fragment},
        {&ShaderInfo::geometrySource, &geometry},
    };
    for (const Stage& stage : stages) {
        // The returned pointer refers to a string inside the entry. It outlives `found` because
        // the catalogue also owns the entry, so the catalogue must not be replaced during the
        // expansion.
        auto lookup = [member = stage.member](const String& includeName) -> const String* {
            auto found = FindInfo(includeName);
            return found ? &((*found).*member) : nullptr;
        };
        String failure;
        if (!ExpandShaderIncludes(this->*stage.member, lookup, stage.expanded, &failure)) {
            const String message = "Shader Include Error in \"" + name + "\": " + failure;
            Log(message);
            // An older program of this entry must not go on drawing as if
            // the build had worked.
            if (shader) shader->Delete();
            ShowBuildFailure(message);
            return false;
        }
    }

    // A rebuild reuses the Shader object, so holders of a pointer from GetShader() get the new
    // program too. The order is fragment, vertex, geometry; all are Strings, so the compiler would
    // not notice a swap.
    if (!shader)
        shader = std::make_shared<Shader>(fragment, vertex, geometry, vertexCount, inputType, outputType,
                                          Shader::DefineList());
    else
        static_cast<void>(shader->SetSources(fragment, vertex, geometry, Shader::DefineList()));
    // Either way the result is the shader's linked flag.
    if (!shader->IsLinked()) ShowBuildFailure(shader->GetLastError());
    return shader->IsLinked();
}
