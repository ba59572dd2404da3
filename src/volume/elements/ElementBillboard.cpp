// An element's billboard: the picture's placement, its document (found by
// the picture's content, whatever its file was called) and its geometry.
// The drawing is in ElementBillboardDraw.cpp.
#include <tinyxml2.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <map>
#include <mutex>

#include "foundation/files/File.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/text/VectorText.h"
#include "gl/textures/TextureManager.h"
#include "platform/window/GLWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"

namespace {

constexpr double RadiansPerDegree = 0.017453292519943295;

// The hash each billboard's picture had at the last look with a context,
// with the picture it belongs to: the placement is also saved from the mouse
// input thread, which has no context to read the texels back with. Under the
// billboard lock; elements are never freed.
struct KeptHash {
    String image;
    String hash;
};
std::map<const Element*, KeptHash>& KeptHashes() {
    static std::map<const Element*, KeptHash> kept;
    return kept;
}

// The picture's content hash, which names its document; empty without a
// picture or a texture for it. The hash is read back from OpenGL, and a
// texture's cached hash belongs to the thread that computes it, so without a
// current context only the hash kept from an earlier look at the same
// picture serves. Under the billboard lock.
String ContentHash(const Element& element, const String& image, const char* operation) {
    if (image.empty()) return {};
    if (!platform::GLWindow::IsContextCurrent()) {
        const auto kept = KeptHashes().find(&element);
        if (kept != KeptHashes().end() && kept->second.image == image) return kept->second.hash;
        Log(String("Billboard not ") + operation + ": no OpenGL context to hash " + image);
        return {};
    }
    std::unique_ptr<TextureHandle> texture = TextureManager::Instance().Get(image);
    if (!texture || texture->GetId() == 0) return {};
    const String hash = texture->GetHash(false);
    KeptHashes()[&element] = KeptHash{image, hash};
    return hash;
}

// The attribute's text, empty when it is missing.
String Attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? String(text) : String();
}

// A number attribute read in single precision; 0 when missing.
double FloatAttribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? double(String(text).ToFloat()) : 0.0;
}

}  // namespace

String Element::BillboardDocumentPath(const String& hash) {
    return WorkingDirectory + "\\Alignments\\Billboard." + hash + ".xml";
}

bool Element::SetBillboardImage(Element* element, const String& textureName) {
    if (!element) return false;
    std::lock_guard guard(ElementState().billboardLock);
    element->billboard.image = textureName;
    element->SetDrawCallback([](Element& self, const std::shared_ptr<FrameBufferObject>& view) {
        DrawBillboardCrossSection(&self, view);
    });
    element->SetUpdateCallback([](Element& self) { DrawBillboardSolid(&self); });
    return element->LoadBillboard();
}

bool Element::LoadBillboard() {
    std::lock_guard guard(ElementState().billboardLock);
    const String hash = ContentHash(*this, billboard.image, "loaded");
    if (hash.empty()) return false;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ToNativePath(BillboardDocumentPath(hash)).c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || String(root->Name()) != "Billboard") return false;

    billboard.orientation = StringToMatrix4(Attribute(*root, "Orientation"));
    billboard.offset = root->Attribute("Offset") ? glm::dvec3(StringToVec4(Attribute(*root, "Offset"))) : glm::dvec3(0.0);
    billboard.scale = root->Attribute("Scale") ? glm::dvec2(StringToVec4(Attribute(*root, "Scale"))) : glm::dvec2(0.0);
    billboard.tilt = FloatAttribute(*root, "Tilt");
    billboard.rotation = FloatAttribute(*root, "Rotation");
    billboard.strength = FloatAttribute(*root, "Strength");
    billboard.opacity = FloatAttribute(*root, "Opacity");
    return true;
}

bool Element::SaveBillboard() {
    std::lock_guard guard(ElementState().billboardLock);
    const String hash = ContentHash(*this, billboard.image, "saved");
    if (hash.empty()) return false;

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Billboard");
    document.InsertEndChild(root);
    root->SetAttribute("Version", 1);
    root->SetAttribute("Orientation", MatrixToString(glm::value_ptr(billboard.orientation)).c_str());
    root->SetAttribute("Offset", FormatDVec3(billboard.offset, "%x\\%y\\%z").c_str());
    root->SetAttribute("Scale", FormatDVec2(billboard.scale, "%x\\%y").c_str());
    root->SetAttribute("Tilt", String(billboard.tilt).c_str());
    root->SetAttribute("Rotation", String(billboard.rotation).c_str());
    root->SetAttribute("Strength", String(billboard.strength).c_str());
    root->SetAttribute("Opacity", String(billboard.opacity).c_str());
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    File file;
    if (file.Put(printer.CStr(), std::uint64_t(printer.CStrSize() - 1)) != BufferSuccess) return false;

    // The placement that was saved stays until the new document is whole on
    // disk: a write cut short (a full disk, a crash) must not lose it.
    const String path = BillboardDocumentPath(hash);
    MakeDirectoryPath(path);
    const bool saved = ReplaceFile(path, [&](const String& temporaryPath) { return file.Save(temporaryPath) == BufferSuccess; });
    if (!saved) Log("Billboard not saved: " + path);
    return saved;
}

void Element::SetBillboardAlignment(Element* element, const glm::dmat4& orientation, const glm::dvec3& offset,
                                    const glm::dvec2& scale, double tilt, double rotation) {
    if (!element) return;
    std::lock_guard guard(ElementState().billboardLock);
    ElementBillboard& b = element->billboard;
    b.orientation = orientation;
    b.offset = offset;
    b.scale = scale;
    b.tilt = tilt;
    b.rotation = rotation;
    element->SaveBillboard();
}

void Element::GetBillboardAlignment(glm::dmat4& orientation, glm::dvec3& offset, glm::dvec2& scale, double& tilt,
                                    double& rotation) const {
    std::lock_guard guard(ElementState().billboardLock);
    orientation = billboard.orientation;
    offset = billboard.offset;
    scale = billboard.scale;
    tilt = billboard.tilt;
    rotation = billboard.rotation;
}

void Element::SetBillboardBlend(Element* element, float strength, float opacity) {
    if (!element) return;
    std::lock_guard guard(ElementState().billboardLock);
    element->billboard.strength = double(strength);
    element->billboard.opacity = double(opacity);
}

std::unique_ptr<TextureHandle> Element::GetBillboardTexture() const {
    std::lock_guard guard(ElementState().billboardLock);
    return TextureManager::Instance().Get(billboard.image);
}

glm::dvec2 Element::GetBillboardImageSize() const {
    std::lock_guard guard(ElementState().billboardLock);
    const std::unique_ptr<TextureHandle> texture = GetBillboardTexture();
    return {double(texture->GetWidth()), double(texture->GetHeight())};
}

void Element::ReleaseBillboardImage(Element* element) {
    if (!element) return;
    std::lock_guard guard(ElementState().billboardLock);
    const String image = element->billboard.image;
    if (image.empty()) return;
    // A texture still in use (a handle held elsewhere) stays: the manager
    // never deletes what someone draws with.
    (void)TextureManager::Instance().Deallocate(image);
}

glm::dvec3 Element::GetBillboardOffset() const {
    std::lock_guard guard(ElementState().billboardLock);
    return billboard.offset;
}

glm::dmat4 Element::GetBillboardMatrix() const {
    std::lock_guard guard(ElementState().billboardLock);
    const ElementBillboard& b = billboard;
    glm::dmat4 m = glm::translate(glm::dmat4(1.0), b.offset) * glm::inverse(b.orientation);
    m = glm::rotate(m, b.tilt * RadiansPerDegree, glm::dvec3(-1.0, 0.0, 0.0));
    m = glm::rotate(m, b.rotation * RadiansPerDegree, glm::dvec3(0.0, 0.0, -1.0));
    return glm::scale(m, glm::dvec3(b.scale, 1.0));
}

std::array<glm::vec4, 4> Element::GetBillboardCorners(const glm::dmat4& a) const {
    std::lock_guard guard(ElementState().billboardLock);
    std::array<glm::vec4, 4> corners{};
    const std::unique_ptr<TextureHandle> texture = GetBillboardTexture();
    if (texture->GetId() == 0) return corners;
    const float w = float(texture->GetWidth()) / 2.0f, h = float(texture->GetHeight()) / 2.0f;
    const glm::vec4 local[4] = {{-w, -h, 0.0f, 1.0f}, {w, -h, 0.0f, 1.0f}, {-w, h, 0.0f, 1.0f}, {w, h, 0.0f, 1.0f}};
    const glm::mat4 m(GetBillboardMatrix());
    for (int i = 0; i < 4; ++i) corners[std::size_t(i)] = glm::vec4(a * glm::dvec4(m * local[i]));
    return corners;
}
