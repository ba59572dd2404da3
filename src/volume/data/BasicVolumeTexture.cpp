/*
 * Holds a volume's voxels, placement, texture handles, world bounds and content hash, and the
 * shader program table that the volumes share. LoadPrograms fills the table once a ShaderManager
 * exists; SetUniforms then picks a program and looks up its uniform locations for the one volume.
 * Placement is guarded by the volume's lock, the hash by a lock of its own. UpdateTransform stores
 * the transform made from the local placement, then sees to the bounding-box frame.
 * BasicVolumeTextureProtector hands out a volume under a separate lock.
 */
#include "volume/data/BasicVolumeTexture.h"

#include <GL/glew.h>
#include <vtkBoundingBox.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <thread>

#include "foundation/codec/Hash.h"
#include "gl/meshes/BoxCorners.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/ThreadContract.h"
#include "platform/window/GLWindow.h"
#include "volume/elements/BoxTubes.h"
#include "volume/elements/Element.h"
#include "volume/transfer/TransferFunctionFile.h"

static_assert(std::endian::native == std::endian::little,
              "content hashes are taken over little-endian voxel bytes");

namespace {

// The volume program table belongs to the thread that fills it (the main
// thread); set and read in debug builds only.
std::thread::id programTableThread;

// Debug builds: the table is used on its thread, with the render context current.
void CheckProgramTableThread() {
#ifndef NDEBUG
    // A default-constructed id stands for no thread, so the first call claims the table for its
    // caller.
    if (programTableThread == std::thread::id()) programTableThread = std::this_thread::get_id();
    assert(programTableThread == std::this_thread::get_id() && "the volume programs belong to the main thread");
    assert(platform::GLWindow::IsContextCurrent() && "the volume programs live in the render context");
#endif
}

}  // namespace

BasicVolumeTexture::BasicVolumeTexture(const String& groupName)
    : pixelType(GL_FLOAT),
      pixelFormat(GL_RED),
      internalFormat(GL_R16F),
      elementGroup(groupName, !groupName.empty(), GroupRootUid) {
    // OpenGL ignores uniform calls to location -1, so values set before a program is selected go
    // nowhere.
    uniformLocations.fill(-1);
    // A default-made vtkBoundingBox is inverted and invalid, which marks the bounds as not yet
    // computed.
    vtkBoundingBox().GetBounds(worldBounds.data());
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
    // The factors are widened before multiplying because an int would overflow: 2048 x 2048 x 1024
    // is 4294967296. Values already stored are kept by resize, and only added voxels start at 0.
    voxels.resize(x * y * z, 0.0f);
}

// Indexed by programIndex; entries 0 and 3 name the same program.
const std::array<const char*, BasicVolumeTexture::ProgramCount> BasicVolumeTexture::ProgramNames = {
    "Scans 3D Volume", "Objects 3D Volume", "DTI 3D Volume", "Scans 3D Volume", "Deform 3D Volume"};

// The order is that of uniformLocations: SetUniforms stores the location of name i in slot i, so
// moving a name moves its slot.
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
    // Without a ShaderManager the table stays empty, so a later call can still fill it.
    if (!programs.empty() || !ShaderManager::Current()) return;
    CheckProgramTableThread();
    programs.resize(ProgramCount);
    for (std::size_t i = 0; i < ProgramCount; ++i) programs[i] = ShaderManager::GetShader(ProgramNames[i]);
}

void BasicVolumeTexture::SetUniforms(std::int32_t index) {
    const std::vector<std::shared_ptr<Shader>>& programs = Programs();
    // An empty table fails the range test even for index 0, so a call before LoadPrograms changes
    // nothing, programIndex included.
    if (index < 0 || static_cast<std::size_t>(index) >= programs.size() || !GL::ShadersEnabled) return;
    programIndex = index;
    const std::shared_ptr<Shader>& program = programs[static_cast<std::size_t>(index)];
    if (!program) return;
    CheckProgramTableThread();
    for (std::size_t i = 0; i < UniformCount; ++i) uniformLocations[i] = program->GetUniformLocation(UniformNames[i]);
    // Set only after the locations are stored; from then on SelectProgramOnMainThread returns at
    // once.
    programSelected = true;
}

void BasicVolumeTexture::SelectProgramOnMainThread() {
    // A call from another thread has no effect and leaves programSelected false, so a later call
    // on the main thread does the work.
    if (programSelected || !GL::IsMainThread()) return;
    LoadPrograms();
    SetUniforms(programIndex);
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
    // Held for the whole computation, so simultaneous callers hash the voxels once, and
    // GetKeptHash waits meanwhile.
    std::lock_guard guard(hashLock);
    // The voxels are read only while no hash is kept. Code that changes them later still gets the
    // earlier digest unless contentHash is cleared.
    if (!contentHash.empty()) return contentHash;
    SHA1 sha;
    // The hasher takes 32-bit lengths; large volumes go in slices.
    constexpr std::size_t slice = std::size_t(1) << 30;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(voxels.data());
    std::size_t remaining = voxels.size() * sizeof(float);
    while (remaining > 0) {
        // For 2.5 GiB the loop passes 1, 1 and 0.5 GiB; the digest equals that of one unbroken run
        // of bytes.
        const std::size_t length = std::min(remaining, slice);
        sha.Update(bytes, static_cast<std::uint32_t>(length));
        bytes += length;
        remaining -= length;
    }
    sha.Final();
    contentHash = sha.GetHexDigest();
    return contentHash;
}

// Never computes: the result is empty until GetHash or SetKeptHash has stored a digest.
String BasicVolumeTexture::GetKeptHash() {
    std::lock_guard guard(hashLock);
    return contentHash;
}

void BasicVolumeTexture::SetKeptHash(const String& hash) {
    std::lock_guard guard(hashLock);
    contentHash = hash;
}

// Copies the whole placement in one read, so a matrix derived from the copy does not mix fields
// from before and after a change.
VolumePlacement BasicVolumeTexture::GetPlacement() const { return ReadLocked(placement); }

glm::dmat4 BasicVolumeTexture::GetFixedMatrix() const { return ReadLocked(placement.fixedMatrix); }

void BasicVolumeTexture::SetFixedMatrix(const glm::dmat4& m) { WriteLocked(placement.fixedMatrix, m); }

glm::dmat4 BasicVolumeTexture::GetTransform() const { return ReadLocked(placement.transform); }

void BasicVolumeTexture::SetTransform(const glm::dmat4& m) { WriteLocked(placement.transform, m); }

LocalPlacement BasicVolumeTexture::GetLocalPlacement() const { return ReadLocked(placement.local); }

void BasicVolumeTexture::SetLocalPlacement(const LocalPlacement& local) { WriteLocked(placement.local, local); }

void BasicVolumeTexture::SetLocalTransform(const glm::dmat4& rotation, const glm::dvec4& translation,
                                           const glm::dvec4& scale, const glm::dvec4& o) {
    // Local placement and origin change in one hold, so no reader under the lock sees the new
    // rotation with the old origin.
    std::lock_guard guard(lock);
    placement.local = LocalPlacement{rotation, translation, scale};
    placement.origin = o;
}

glm::dvec4 BasicVolumeTexture::GetOrigin() const { return ReadLocked(placement.origin); }

void BasicVolumeTexture::SetOrigin(const glm::dvec4& o) { WriteLocked(placement.origin, o); }

glm::dvec3 BasicVolumeTexture::GetPhysicalSize() const { return ReadLocked(placement.physicalSize); }

void BasicVolumeTexture::SetPhysicalSize(const glm::dvec3& size) { WriteLocked(placement.physicalSize, size); }

glm::dvec4 BasicVolumeTexture::GetHalfExtent() const { return GetPlacement().HalfExtent(); }

BasicVolumeTexture::StoredTriples BasicVolumeTexture::GetStoredTriples() const { return ReadLocked(storedTriples); }

void BasicVolumeTexture::SetStoredTriples(const StoredTriples& triples) { WriteLocked(storedTriples, triples); }

glm::dmat4 BasicVolumeTexture::GetModelMatrix() const { return GetPlacement().ModelMatrix(); }

glm::dmat4 BasicVolumeTexture::GetInverseModelMatrix() const { return glm::inverse(GetModelMatrix()); }

glm::dmat4 BasicVolumeTexture::GetSizeScaleMatrix() const { return GetPlacement().SizeScaleMatrix(); }

glm::dmat4 BasicVolumeTexture::GetTextureMatrix() const { return GetPlacement().TextureMatrix(); }

void BasicVolumeTexture::RebuildTransform() {
    // Read and written in one hold: a placement changed meanwhile must not
    // be overwritten by a transform made from the one before.
    std::lock_guard guard(lock);
    const glm::dmat4 inverse = placement.LocalTransform();
    if (inverse != placement.transform) placement.transform = inverse;
}

void BasicVolumeTexture::UpdateMatrices() {
    // The lock must be recursive: SetLocalTransform, RebuildTransform and UpdateBoundingBox take
    // it again on this thread.
    std::lock_guard guard(lock);
    // Rotation, translation and scale go back to neutral values while the origin is kept.
    SetLocalTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(1.0), placement.origin);
    UpdateTransform();
}

void BasicVolumeTexture::UpdateTransform() {
    Element::CreateElementFBO();
    RebuildTransform();
    UpdateBoundingBox();
}

vtkBoundingBox BasicVolumeTexture::ComputeBounds() {
    // Size and matrix are read and worldBounds written in one hold, so GetWorldBounds cannot
    // return a half-written box.
    std::lock_guard guard(lock);
    const vtkBoundingBox bounds = ExtentBounds(placement.physicalSize, glm::inverse(placement.ModelMatrix()));
    bounds.GetBounds(worldBounds.data());
    return bounds;
}

vtkBoundingBox BasicVolumeTexture::GetWorldBounds() const {
    std::lock_guard guard(lock);
    // Gives the stored box without computing it; a changed placement shows only after worldBounds
    // is written again, as ComputeBounds does.
    return vtkBoundingBox(worldBounds.data());
}

void BasicVolumeTexture::UpdateBoundingBox() {
    const glm::dvec3 size = GetPhysicalSize();
    Element* frame = nullptr;
    {
        // Two threads updating one volume make one frame between them.
        std::lock_guard guard(lock);
        // With a size of zero no frame is made, so a later call, once the size is set, can still
        // make it.
        if (glm::dvec3(0.0) == size || boundingBoxElement.load()) return;
        frame = Element::CreateCustom("Bounding Box");
        // Stored before the lock is released, so a second thread returns at the test above and the
        // creating thread alone finishes the frame.
        boundingBoxElement = frame;
    }
    frame->SetColor(Color(128, 128, 255, 255));
    // A frame nobody shows stays without geometry; it is made only once.
    if (!frame->IsShown()) return;
    // The corners are made with an identity matrix, so the volume's placement is not built into
    // the tubes.
    AttachBoxTubes(frame, ExtentCorners(size, glm::dmat4(1.0)));
    ElementGroup::AddElement(&elementGroup, frame, true);
    Element::SetVisible(frame, {.left = frame->shownLeft.load(), .right = frame->shownRight.load()});
}

void BasicVolumeTexture::CopyPropertiesFrom(BasicVolumeTexture* target, const Pointer& source) {
    // Copied out of the source first, so the two volume locks are never held together.
    const VolumePlacement from = source->GetPlacement();
    const StoredTriples triples = source->GetStoredTriples();
    std::lock_guard guard(target->lock);
    // The target keeps its own physicalSize and voxels. Its worldBounds are not updated here
    // either, so they need a ComputeBounds afterwards.
    target->placement.origin = from.origin;
    target->placement.local = from.local;
    target->storedTriples = triples;
    target->placement.transform = from.transform;
    target->placement.fixedMatrix = from.fixedMatrix;
}

void BasicVolumeTextureProtector::SetTexture(const BasicVolumeTexture::Pointer& volume) {
    // The volume let go is released after the unlock: it may be the last
    // reference, and a volume's destructor must not run under this lock.
    BasicVolumeTexture::Pointer released;
    // Locals are destroyed in reverse order, so this guard, declared after released, unlocks
    // first. Swapping the two declarations would run the volume's destructor under the lock.
    std::lock_guard guard(lock);
    texture = volume;
    // Unless strongly is set, only the weak reference is stored, and the volume lives only as long
    // as others own it.
    if (strongly) {
        released = std::move(held);
        held = volume;
    }
}

BasicVolumeTexture::Pointer BasicVolumeTextureProtector::GetTexture() const {
    std::lock_guard guard(lock);
    // Empty when the volume is gone; otherwise the returned pointer keeps it alive while the
    // caller uses it.
    return texture.lock();
}
