#pragma once
// One scalar volume: float voxels in memory (x fastest, then y, then z), the
// geometry that places them in the scene, the data-value range the floats
// stand for, thresholds, a min/max octree and an element group for the
// structures that belong to the volume. Every scan, filter result and
// body-area series is one of these; the kinds derived from it only fill it.
// Always made with make_shared and held by shared pointers.
//
// Matrices are column-major 4 x 4 doubles acting on column vectors: in A * B,
// B applies first.
//
// Threads: the set's update, the forms, tools and loading tasks change a
// volume while frames draw it. The placement (VolumePlacement), the stored
// triples and the world bounds live under the volume lock and are read as
// copies; the single settings other threads change (thresholds, hidden,
// uploaded, program index) are atomics. The fields that stay plain are
// filled before the volume is shared and only read afterwards.
//
// ITK and VTK stay out of this header: callers of the image exports include
// the ITK or VTK headers they use, callers of the bounds vtkBoundingBox.h.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "volume/elements/ElementGroup.h"
#include "volume/octree/MinMaxOctree.h"
#include "volume/transfer/TransferFunction.h"
#include "volume/data/UseParent.h"
#include "volume/data/VolumePlacement.h"
#include "volume/data/VoxelVector.h"

class Element;
class FrameBufferObject;
class Shader;
class TextureHandle;
class VolumeTexture;
class vtkBoundingBox;
class vtkImageData;
template <class T>
class vtkSmartPointer;
namespace itk {
template <typename TPixel, unsigned int VImageDimension>
class Image;
template <typename TObjectType>
class SmartPointer;
}  // namespace itk

class BasicVolumeTexture : public std::enable_shared_from_this<BasicVolumeTexture>, public UseParent<VolumeTexture> {
public:
    using Pointer = std::shared_ptr<BasicVolumeTexture>;
    using ItkImage = itk::Image<float, 3>;
    using ItkImagePointer = itk::SmartPointer<ItkImage>;
    // Carried with the volume and its cache file; nothing else uses them.
    using StoredTriples = std::array<glm::dvec3, 3>;

    // The root uid of a volume's element group.
    static constexpr std::int32_t GroupRootUid = 2147483647;
    // Scalar volumes draw with this entry of the program table, derived
    // volumes of several components with the second.
    static constexpr std::int32_t ScalarProgram = 0;
    static constexpr std::int32_t MultiComponentProgram = 4;

    // The element group is named groupName, and registered when that name
    // is not empty.
    explicit BasicVolumeTexture(const String& groupName);
    virtual ~BasicVolumeTexture();
    BasicVolumeTexture(const BasicVolumeTexture&) = delete;
    BasicVolumeTexture& operator=(const BasicVolumeTexture&) = delete;

    // Voxels resized to dimX * dimY * dimZ; new entries are 0.
    virtual void AllocateVoxels();
    // Local placement back to identity (the origin stays), then
    // UpdateTransform, all in one hold of the volume lock: no other thread
    // sees the identity placement with the old transform.
    virtual void UpdateMatrices();
    // Rebuilds the transform and makes the bounding-box element.
    virtual void UpdateTransform();
    virtual void Show();
    virtual void Hide();
    // minimum + (maximum - minimum) * fraction, in doubles.
    virtual float ToDataValue(float fraction) const;
    // (value - minimum) / (maximum - minimum), in doubles; a range of zero
    // width gives an infinite or not-a-number result.
    virtual float ToFraction(float value) const;
    // Only for an index inside the program table while shaders are enabled:
    // the volume draws with that entry, and the uniform locations are looked
    // up in it (-1 for names it lacks).
    virtual void SetUniforms(std::int32_t index);
    // On the main thread, until it succeeds once: the program table loaded
    // and SetUniforms with the volume's program index. A volume uploaded on
    // the OpenGL worker leaves both to the main thread, which owns the
    // table; its set's transfer-function rebuild and its first draw call
    // this. Elsewhere nothing happens.
    void SelectProgramOnMainThread();
    // Rescales the voxels in place to 0..1; the value range becomes the
    // voxels' new range. An empty volume is left as it is.
    virtual void RescaleIntensity();

    // The volume program table: five entries, empty until LoadPrograms.
    // Scalar volumes draw with entry 0, derived volumes of several
    // components with entry 4. Filled and read on the main thread with the
    // render context current; debug builds check both.
    static constexpr std::size_t ProgramCount = 5;
    static const std::array<const char*, ProgramCount> ProgramNames;
    static std::vector<std::shared_ptr<Shader>>& Programs();
    // Fills the table from the shader catalogue once the catalogue exists.
    static void LoadPrograms();

    // The uniforms whose locations SetUniforms caches, in this order.
    static constexpr std::size_t UniformCount = 14;
    static const std::array<const char*, UniformCount> UniformNames;
    const std::array<std::int32_t, UniformCount>& GetUniformLocations() const { return uniformLocations; }

    // SHA-1 of the voxel bytes (little-endian floats in voxel order) as 40
    // upper-case hexadecimal digits, computed at the first call and kept:
    // later voxel changes do not change it. Stored documents are keyed by it.
    // Under a lock of its own, so two threads asking at once agree and the
    // volume lock stays free while a large volume is hashed.
    String GetHash();
    // The hash as kept, without computing it: empty for a volume that never
    // asked (derived volumes).
    String GetKeptHash();
    // Takes a hash from elsewhere (a cache file) as the volume's, unchecked.
    void SetKeptHash(const String& hash);

    // The mask texture's level 0 to the volume's mask file
    // (WorkingDirectory + "\Alignments\Mask." + kept hash + ".mask"),
    // encrypted with key material made from the kept hash. The file is
    // written under a temporary name and replaces the old one only once it
    // is complete. False, with the files left alone, for a volume without a
    // kept hash, voxels or a mask texture of its size, or when the write
    // fails. Needs the render context.
    bool SaveMask();
    // The mask file read into the mask texture. False (the threshold mask is
    // then computed) without a mask texture, kept hash or voxels, for a
    // missing, empty, foreign or damaged file and for an empty or full mask;
    // nothing is thrown. A clean file shorter than the volume leaves the
    // rest of the mask 0. Needs the render context.
    bool LoadMask();
    // Where SaveMask and LoadMask keep the mask of a volume with this hash.
    static String MaskFilePath(const String& hash);
    // The length of the volume's mask: one byte per voxel position,
    // dimX * dimY * dimZ, whatever the components of a voxel. 0 when the
    // dimensions are not positive or the voxels are not that many positions
    // of the pixel format's components.
    std::size_t MaskLength() const;

    // The recursive volume lock: it guards the placement, the stored
    // triples and the world bounds, and uploads and cache files hold it
    // throughout. A caller that changes several parts of the placement and
    // rebuilds the transform holds it across all of them.
    std::recursive_mutex& Lock() const { return lock; }

    // The whole placement, copied in one hold of the lock: what a frame
    // draws with.
    VolumePlacement GetPlacement() const;

    // Parts of the placement, each under the volume lock.
    glm::dmat4 GetFixedMatrix() const;
    void SetFixedMatrix(const glm::dmat4& m);
    glm::dmat4 GetTransform() const;
    void SetTransform(const glm::dmat4& m);
    LocalPlacement GetLocalPlacement() const;
    void SetLocalPlacement(const LocalPlacement& local);
    // The local placement and the origin together.
    void SetLocalTransform(const glm::dmat4& rotation, const glm::dvec4& translation, const glm::dvec4& scale,
                           const glm::dvec4& origin);
    glm::dvec4 GetOrigin() const;
    void SetOrigin(const glm::dvec4& o);
    glm::dvec3 GetPhysicalSize() const;
    void SetPhysicalSize(const glm::dvec3& size);
    // Half the physical size, with 1 as fourth component.
    glm::dvec4 GetHalfExtent() const;

    StoredTriples GetStoredTriples() const;
    void SetStoredTriples(const StoredTriples& triples);

    // The placement's matrices (VolumePlacement), each from one copy.
    glm::dmat4 GetModelMatrix() const;
    glm::dmat4 GetInverseModelMatrix() const;
    glm::dmat4 GetSizeScaleMatrix() const;
    glm::dmat4 GetTextureMatrix() const;
    // transform := the placement's LocalTransform, under the lock: the
    // local placement turns and scales the volume about its centre. Written
    // only when it changed.
    void RebuildTransform();
    // The scene box around the volume's physical box, kept as the world bounds.
    vtkBoundingBox ComputeBounds();
    // What ComputeBounds kept last; empty before the first.
    vtkBoundingBox GetWorldBounds() const;
    // Makes the "Bounding Box" element once, for a volume of non-zero size.
    void UpdateBoundingBox();
    Element* GetBoundingBoxElement() const { return boundingBoxElement.load(); }

    // The GPU side. Every operation here needs a current context of the
    // shared pair unless it says otherwise.
    //
    // Makes the data, gradient and mask textures ("Texture3D ", "Gradient3D "
    // and "Mask3D " + name), builds the octree, picks the lower threshold of
    // a scalar volume from its voxels, computes the histogram, the tables,
    // the gradient and the mask (from the mask file, else from the
    // thresholds). True when any texture received storage; once true, later
    // calls return true at once and change nothing. Holds the volume lock
    // throughout. Off the main thread (the OpenGL worker making derived
    // volumes) the program table and the transfer-function tables, which
    // belong to the main thread, are left for the set's update there.
    virtual bool CreateGLTextures();
    // CreateGLTextures for a volume whose data a kernel is about to write
    // whole: the three textures get storage without contents (the caller
    // fills the data texture, in pieces if it likes), the octree is empty,
    // and nothing is derived from the data (histogram, gradient, mask): on a
    // large scan those passes over empty data would hold the main thread for
    // seconds, and they are made again once the data is written. True when
    // all three have storage; then later calls of either return true.
    bool ReserveGLTextures();
    // The Sobel gradient (gx, gy, gz, length) of a one-component volume into
    // the gradient texture. False without the textures or program.
    bool ComputeGradients();
    // The mask texture := 255 where the voxel lies within the thresholds
    // (bounds included), else 0. False without the textures or program.
    bool ThresholdBinaryProgram();
    // Voxels in memory outside the mask texture (mask byte 127 or less)
    // become 0. Without a mask texture of the volume's size nothing changes.
    void ApplyMask();
    // The histogram of the data texture (four floats per bin, normalised to
    // the largest bin and raised to the power 0.2) for a one-component
    // volume. On a thread without a current context it does nothing and
    // touches no GL.
    virtual void UpdateHistogram();
    // Culls the octree against the visible value range and records its
    // boxes into the octree's display list, under the octree's lock. Lists
    // already recorded for the same range from an unchanged tree are kept.
    void UpdateWindow();
    // The transfer-function tables for the histogram's bin count
    // (pre-integrated when the draw settings ask), then UpdateWindow. Main
    // thread.
    virtual void UpdateTransferFunction();

    // Slice drawing, on the main thread. `block` points at the draw
    // parameters; only its first double, the opacity, is read. m is the
    // scene transform the volume is drawn under; texture coordinates of the
    // geometry are scene positions.
    void BeginDraw(const double* block, const glm::dmat4& m, float left, float right);
    void EndDraw();
    // The plane through point with the given normal, covering the whole
    // volume. Nothing for a hidden volume; Draw2D uses the block's opacity
    // on both sides.
    void Draw2D(const glm::dmat4& m, const double* block, const glm::dvec3& point, const glm::dvec3& normal);
    void Draw3D(const glm::dmat4& m, const double* block, const glm::dvec3& point, const glm::dvec3& normal,
                float left, float right);
    // The element group: its highlighted elements into target, or each
    // element's update.
    void Draw(const std::shared_ptr<FrameBufferObject>& target);
    virtual void DrawObjects();

    // GL names of the data, gradient and mask textures; 0 without one.
    unsigned GetTextureId() const;
    unsigned GetGradientTextureId() const;
    unsigned GetMaskTextureId() const;

    // Derived volumes: a new volume named after this one's name, a blank
    // and the suffix, placed like this one. This volume must be owned by a
    // shared pointer (std::bad_weak_ptr otherwise).
    // Same spacing, dimensions and pixel type; internalFormat 0 keeps this
    // volume's; one level; the voxels copied when copyVoxels.
    Pointer MakeDerived(const String& suffix, std::uint32_t internalFormat, bool copyVoxels);
    // A copy whose voxels outside the mask texture (mask byte 127 or less)
    // are 0. With a mask texture it needs a current GL context; without a
    // mask of the volume's size the copy keeps every voxel.
    Pointer MakeMasked(const String& suffix);
    // The same physical size on a grid of the given dimensions, without
    // voxels, single-component float.
    Pointer MakeDerivedResized(const String& suffix, const glm::ivec3& newDimensions);

    // Origin, local placement, stored triples, transform and fixed matrix of
    // source go to target; thresholds, window, range and name do not.
    static void CopyPropertiesFrom(BasicVolumeTexture* target, const Pointer& source);

    // The voxels as an ITK or VTK image that shares their memory. The image
    // keeps the volume alive for as long as it (or a copy of it) exists; it
    // stays valid only while the voxel vector is not resized. Null (empty)
    // for a missing volume or one without voxels.
    static ItkImagePointer ToItkImage(Pointer volume);
    static vtkSmartPointer<vtkImageData> ToVtkImage(Pointer volume);

    ElementGroup& GetElementGroup() { return elementGroup; }
    MinMaxOctree& GetOctree() { return octree; }

    // Filled by the conversions and loaders before the volume is shared, and
    // only read afterwards; the histogram and the texture handles belong to
    // the thread that owns the volume's GL work.
    String name;
    VoxelVector voxels;
    // GL enumerants of the voxels as uploaded.
    std::uint32_t pixelType;
    std::uint32_t pixelFormat;
    std::uint32_t internalFormat;
    std::int32_t levelCount = 0xFFFF;
    // The data values that voxel fractions 0 and 1 stand for.
    double dataMinimum = 0.0;
    double dataMaximum = 1.0;
    glm::ivec3 dimensions{0, 0, 0};
    glm::dvec3 spacing{0.0, 0.0, 0.0};
    // Four floats per bin.
    std::vector<float> histogram;
    TransferFunction transferFunction;

    // Settings the set's update and the forms change while frames draw the
    // volume. Each stands alone, so each is an atomic.
    std::atomic<bool> hidden{false};
    std::atomic<bool> uploaded{false};
    // In voxel-fraction units.
    std::atomic<float> lowerThreshold{0.01f};
    std::atomic<float> upperThreshold{1.0f};
    // Entry of the volume program table; negative means fixed-function drawing.
    std::atomic<std::int32_t> programIndex{0};

    std::unique_ptr<TextureHandle> dataTexture;
    std::unique_ptr<TextureHandle> gradientTexture;
    std::unique_ptr<TextureHandle> maskTexture;

protected:
    // The mask texture's level 0, one byte per voxel position (MaskLength),
    // read after a full memory barrier; empty without a mask texture or when
    // its size is not the volume's. Needs a current GL context when there is
    // a mask texture; debug builds check it.
    std::vector<std::uint8_t> ReadMask() const;
    // Voxels whose mask byte is 127 or less become 0, every component of
    // them; a mask that is empty or whose length does not divide the voxels
    // into whole positions of 1 to 4 components changes nothing.
    static void ClearOutsideMask(VoxelVector& target, const std::vector<std::uint8_t>& mask);

private:
    // How BeginDraw drew, so that EndDraw undoes the same.
    enum class DrawPath { None, Program, FixedFunction };

    // Gets or allocates the named texture's handle; false (logged) when it
    // cannot be allocated.
    bool AcquireTexture(std::unique_ptr<TextureHandle>& handle, const String& prefix);
    // Steps of CreateGLTextures and ReserveGLTextures.
    bool UploadData();
    // The steps after the textures that belong to the main thread: the
    // transfer-function tables and the programs.
    void SetUpProgramsOnMainThread();
    void SelectLowerThreshold();
    // The data texture's voxel count times its components, when the voxel
    // vector holds exactly that many floats; else 0 (uploaded without data).
    std::size_t UploadableVoxels() const;
    void DrawPlane(const glm::dmat4& m, const double* block, const glm::dvec3& point, const glm::dvec3& normal,
                   float left, float right);

    // The new volume of every derived-volume operation: named, placed like
    // this one, same pixel type, one level.
    Pointer MakeDerivedBase(const String& suffix);
    // A copy of, or a new value for, a field the volume lock guards.
    template <class T>
    T ReadLocked(const T& field) const {
        std::lock_guard guard(lock);
        return field;
    }
    template <class T>
    void WriteLocked(T& field, const T& value) {
        std::lock_guard guard(lock);
        field = value;
    }

    // Made once, under the lock; read without it.
    std::atomic<Element*> boundingBoxElement{nullptr};
    std::mutex hashLock;
    String contentHash;
    std::array<std::int32_t, UniformCount> uniformLocations{};
    // Whether SetUniforms has selected a program of the loaded table (its
    // locations are cached). Main thread, like the table.
    bool programSelected = false;
    mutable std::recursive_mutex lock;
    // Under the lock.
    VolumePlacement placement;
    StoredTriples storedTriples{glm::dvec3(0.0), glm::dvec3(0.0), glm::dvec3(1.0)};
    // A vtkBoundingBox's six bounds, empty until ComputeBounds.
    std::array<double, 6> worldBounds;
    MinMaxOctree octree;
    // The range the octree's lists were last recorded for, and the tree's
    // change count right after; under the octree's lock. While neither
    // moves, recording again would give the same lists.
    struct RecordedRange {
        std::uint64_t changeCount = 0;
        float low = 0.0f;
        float high = 0.0f;
    };
    RecordedRange octreeListsRange;
    ElementGroup elementGroup;
    // Main thread only, between BeginDraw and EndDraw.
    DrawPath drawPath = DrawPath::None;
};

// Held by views and panels that show one volume without keeping it alive.
class BasicVolumeTextureProtector {
public:
    BasicVolumeTextureProtector() = default;
    // A holder that keeps its volume alive (a volume form's row) rather
    // than only watching it.
    explicit BasicVolumeTextureProtector(bool holdStrongly) : strongly(holdStrongly) {}
    virtual ~BasicVolumeTextureProtector() = default;
    virtual void SetTexture(const BasicVolumeTexture::Pointer& volume);
    // Empty once the last owner released the volume.
    virtual BasicVolumeTexture::Pointer GetTexture() const;

private:
    const bool strongly = false;
    mutable std::mutex lock;
    std::weak_ptr<BasicVolumeTexture> texture;
    // Set beside the weak reference, under the same lock, only when holding
    // strongly.
    BasicVolumeTexture::Pointer held;
};
