#include "volume/data/BasicVolumeTexture.h"

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <bit>
#include <cstddef>

#include "foundation/codec/Hash.h"
#include "gl/meshes/BoxCorners.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/TextureManager.h"
#include "volume/elements/BoxTubes.h"
#include "volume/elements/Element.h"
#include "volume/transfer/TransferFunctionFile.h"

static_assert(std::endian::native == std::endian::little,
              "content hashes are taken over little-endian voxel bytes");

BasicVolumeTexture::BasicVolumeTexture(const String& groupName)
    : pixelType(GL_FLOAT),
      pixelFormat(GL_RED),
      internalFormat(GL_R16F),
      elementGroup(groupName, !groupName.empty(), GroupRootUid) {
    uniformLocations.fill(-1);
}

BasicVolumeTexture::~BasicVolumeTexture() {
    // Handles exist only once textures were made, so the manager (which
    // needs a context to start) is reached only then.
    for (std::unique_ptr<TextureHandle>* handle : {&dataTexture, &gradientTexture, &maskTexture}) {
        if (*handle) TextureManager::Instance().Release(*handle);
    }
}

unsigned BasicVolumeTexture::GetTextureId() const { return dataTexture ? dataTexture->GetId() : 0; }

unsigned BasicVolumeTexture::GetGradientTextureId() const { return gradientTexture ? gradientTexture->GetId() : 0; }

unsigned BasicVolumeTexture::GetMaskTextureId() const { return maskTexture ? maskTexture->GetId() : 0; }

void BasicVolumeTexture::AllocateVoxels() {
    // A negative dimension counts as empty rather than as a huge size.
    const std::size_t x = static_cast<std::size_t>(std::max(dimensions.x, 0));
    const std::size_t y = static_cast<std::size_t>(std::max(dimensions.y, 0));
    const std::size_t z = static_cast<std::size_t>(std::max(dimensions.z, 0));
    voxels.resize(x * y * z, 0.0f);
}

const std::array<const char*, BasicVolumeTexture::ProgramCount> BasicVolumeTexture::ProgramNames = {
    "Scans 3D Volume", "Objects 3D Volume", "DTI 3D Volume", "Scans 3D Volume", "Deform 3D Volume"};

const std::array<const char*, BasicVolumeTexture::UniformCount> BasicVolumeTexture::UniformNames = {
    "Transfer", "Threshold", "ThresholdHigh", "Volume",       "Mask",         "Opacity",      "DepthScale",
    "TextureColor", "TexMatrix", "LeftOpacity", "RightOpacity", "MaskEdgeSize", "MaskBackgroundOpacity",
    "MaskEdgeColor"};

std::vector<std::shared_ptr<Shader>>& BasicVolumeTexture::Programs() {
    static std::vector<std::shared_ptr<Shader>> programs;
    return programs;
}

void BasicVolumeTexture::LoadPrograms() {
    std::vector<std::shared_ptr<Shader>>& programs = Programs();
    if (!programs.empty() || !ShaderManager::Current()) return;
    programs.resize(ProgramCount);
    for (std::size_t i = 0; i < ProgramCount; ++i) programs[i] = ShaderManager::GetShader(ProgramNames[i]);
}

void BasicVolumeTexture::SetUniforms(std::int32_t index) {
    const std::vector<std::shared_ptr<Shader>>& programs = Programs();
    if (index < 0 || static_cast<std::size_t>(index) >= programs.size() || !GL::ShadersEnabled) return;
    programIndex = index;
    const std::shared_ptr<Shader>& program = programs[static_cast<std::size_t>(index)];
    if (!program) return;
    for (std::size_t i = 0; i < UniformCount; ++i) uniformLocations[i] = program->GetUniformLocation(UniformNames[i]);
}

void BasicVolumeTexture::Show() { hidden = false; }

void BasicVolumeTexture::Hide() { hidden = true; }

float BasicVolumeTexture::ToDataValue(float fraction) const {
    return FractionToDataValue(dataMinimum, dataMaximum, fraction);
}

float BasicVolumeTexture::ToFraction(float value) const {
    return DataValueToFraction(dataMinimum, dataMaximum, value);
}

String BasicVolumeTexture::GetHash() {
    if (!contentHash.empty()) return contentHash;
    SHA1 sha;
    // The hasher takes 32-bit lengths; large volumes go in slices.
    constexpr std::size_t slice = std::size_t(1) << 30;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(voxels.data());
    std::size_t remaining = voxels.size() * sizeof(float);
    while (remaining > 0) {
        const std::size_t length = std::min(remaining, slice);
        sha.Update(bytes, static_cast<std::uint32_t>(length));
        bytes += length;
        remaining -= length;
    }
    sha.Final();
    contentHash = sha.GetHexDigest();
    return contentHash;
}

glm::dmat4 BasicVolumeTexture::GetFixedMatrix() const {
    std::lock_guard guard(lock);
    return fixedMatrix;
}

void BasicVolumeTexture::SetFixedMatrix(const glm::dmat4& m) {
    std::lock_guard guard(lock);
    fixedMatrix = m;
}

glm::dmat4 BasicVolumeTexture::GetTransform() const {
    std::lock_guard guard(lock);
    return transform;
}

void BasicVolumeTexture::SetTransform(const glm::dmat4& m) {
    std::lock_guard guard(lock);
    transform = m;
}

void BasicVolumeTexture::SetLocalTransform(const glm::dmat4& rotation, const glm::dvec4& translation,
                                           const glm::dvec4& scale, const glm::dvec4& o) {
    std::lock_guard guard(lock);
    localRotation = rotation;
    localTranslation = translation;
    localScale = scale;
    origin = o;
}

glm::dvec4 BasicVolumeTexture::GetHalfExtent() const {
    return glm::dvec4(physicalSize.x / 2.0, physicalSize.y / 2.0, physicalSize.z / 2.0, 1.0);
}

glm::dmat4 BasicVolumeTexture::GetModelMatrix() const {
    const glm::dmat4 fixed = GetFixedMatrix();
    const glm::dmat4 inverseLocal = GetTransform();
    return fixed * glm::translate(glm::dmat4(1.0), glm::dvec3(origin)) * inverseLocal;
}

glm::dmat4 BasicVolumeTexture::GetInverseModelMatrix() const { return glm::inverse(GetModelMatrix()); }

glm::dmat4 BasicVolumeTexture::GetSizeScaleMatrix() const {
    return glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 / physicalSize.x, 1.0 / physicalSize.y, 1.0 / physicalSize.z));
}

glm::dmat4 BasicVolumeTexture::GetTextureMatrix() const { return GetSizeScaleMatrix() * GetModelMatrix(); }

void BasicVolumeTexture::RebuildTransform() {
    const glm::dvec3 h(GetHalfExtent());
    const glm::dmat4 identity(1.0);
    const glm::dmat4 placement = glm::translate(identity, h) *
                                 glm::translate(identity, glm::dvec3(localTranslation)) *
                                 glm::scale(identity, glm::dvec3(localScale)) * localRotation *
                                 glm::translate(identity, -h);
    const glm::dmat4 inverse = glm::inverse(placement);
    std::lock_guard guard(lock);
    if (inverse != transform) transform = inverse;
}

void BasicVolumeTexture::UpdateMatrices() {
    SetLocalTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(1.0), origin);
    UpdateTransform();
}

void BasicVolumeTexture::UpdateTransform() {
    Element::CreateElementFBO();
    RebuildTransform();
    UpdateBoundingBox();
}

vtkBoundingBox BasicVolumeTexture::ComputeBounds() {
    worldBounds = ExtentBounds(physicalSize, GetInverseModelMatrix());
    return worldBounds;
}

void BasicVolumeTexture::UpdateBoundingBox() {
    if (glm::dvec3(0.0) == physicalSize || boundingBoxElement) return;
    boundingBoxElement = Element::CreateCustom("Bounding Box");
    boundingBoxElement->SetColor(Color(128, 128, 255, 255));
    // A frame nobody shows stays without geometry; it is made only once.
    if (!boundingBoxElement->IsShown()) return;
    AttachBoxTubes(boundingBoxElement, ExtentCorners(physicalSize, glm::dmat4(1.0)));
    ElementGroup::AddElement(&elementGroup, boundingBoxElement, true);
    Element::SetVisible(boundingBoxElement, true, true, boundingBoxElement->shownLeft, boundingBoxElement->shownRight,
                        false);
}

void BasicVolumeTexture::CopyPropertiesFrom(BasicVolumeTexture* target, const Pointer& source) {
    target->origin = source->origin;
    target->localTranslation = source->localTranslation;
    target->localRotation = source->localRotation;
    target->localScale = source->localScale;
    target->storedTriples = source->storedTriples;
    target->SetTransform(source->GetTransform());
    target->SetFixedMatrix(source->GetFixedMatrix());
}

void BasicVolumeTextureProtector::SetTexture(const BasicVolumeTexture::Pointer& volume) {
    std::lock_guard guard(lock);
    texture = volume;
}

BasicVolumeTexture::Pointer BasicVolumeTextureProtector::GetTexture() const {
    std::lock_guard guard(lock);
    return texture.lock();
}
