#pragma once
// The set of volumes shown together: an ordered list of shared volumes with
// one selection, shared visibility, the set hash that names its documents,
// and the hand-over of new volumes to the graphics card. The scene keeps two
// (the scans and the deformation volumes); both behave alike. Sets are made
// with make_shared only: adding and uploading hand each volume a weak
// reference to its set.
//
// Threads: volumes are added from the OpenGL worker, the mouse input thread
// and the main thread; uploads, transfer-function rebuilds and the posted
// tasks run on the main thread; the per-frame update, the bounding box and
// the draw operations run on the main thread with the render context
// current. Lock order, outermost first:
//   render task queue -> status lock -> upload lock -> bounds lock ->
//   list lock -> transform lock -> volume.
// Render tasks run with the queue's lock held and take the list lock, so the
// set posts only after it has released its own locks; no code may post a
// render task while holding a set's list lock.
//
// The selected index is one value for the whole process, shared by every
// set: selecting in either set moves it. It is written under the writing
// set's list lock and read anywhere without a lock, hence atomic.
#include <boost/signals2/signal.hpp>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTextureStatus.h"

class Element;
class FrameBufferObject;
class vtkBoundingBox;

class VolumeTexture : public std::enable_shared_from_this<VolumeTexture> {
public:
    using Pointer = std::shared_ptr<VolumeTexture>;
    using VolumePointer = BasicVolumeTexture::Pointer;
    using VolumeList = std::vector<VolumePointer>;
    using WeakVolume = std::weak_ptr<BasicVolumeTexture>;

    // Room for this many volumes is reserved, so ordinary sets never
    // reallocate their list.
    static constexpr std::size_t ReservedVolumes = 128;

    VolumeTexture();
    // Clear(false).
    virtual ~VolumeTexture();
    VolumeTexture(const VolumeTexture&) = delete;
    VolumeTexture& operator=(const VolumeTexture&) = delete;

    // The list. A null volume is ignored by every operation (Select clears
    // the selection with it). Entries are equal when they are the same
    // object; names and hashes play no part.
    //
    // Appends the volume unless it is present already; the pre-integration
    // draw setting is switched off either way. A new volume is shown,
    // parented, has its transform and histogram refreshed, becomes the
    // selection, and the first volume of a set places the centre offset.
    // Posts "VolumeTexture::TexturesModified" and (replacing a waiting one)
    // "Update Transfer Function". The textures follow at the next upload pass.
    void AddVolume(VolumePointer volume);
    // The first entry equal to the volume. Posts the modified task also when
    // nothing was removed; the selected index is left as it is.
    void RemoveVolume(const VolumePointer& volume);
    // Empties the list and clears the selection; posts the modified task.
    void RemoveAll();
    // Cuts the list to its first volume (keepFirst) or empties it, clears the
    // selection and posts the modified task; without keepFirst the view
    // anchor goes too.
    virtual void Clear(bool keepFirst);
    // Swap with the neighbour towards the front or the back. With fewer than
    // two volumes nothing is posted; otherwise the modified task is posted
    // also when nothing moved. The selected index stays a position.
    void MoveUp(const VolumePointer& volume);
    void MoveDown(const VolumePointer& volume);
    bool Contains(const VolumePointer& volume) const;
    std::uint64_t GetCount() const;
    // A copy taken under the list lock: code that calls out of the set for
    // each volume walks one of these, never the list.
    VolumeList GetVolumes() const;
    // Lookups give an empty reference when nothing matches.
    WeakVolume GetFirst() const;
    // The first volume whose name is exactly name.
    WeakVolume FindByName(const String& name) const;
    // The first volume whose kept content hash is exactly hash; nothing is
    // hashed here.
    WeakVolume FindByHash(const String& hash) const;

    // Visibility. The volume need not belong to the set; nothing is posted.
    void ShowVolume(const VolumePointer& volume);
    void HideVolume(const VolumePointer& volume);
    virtual void ShowAll();
    // Hides the volumes from index first to the end.
    virtual void HideFrom(std::uint8_t first);

    // Selection, on the process-wide index (-1: none).
    void SetSelectedIndex(std::int64_t index);
    // The position of the volume's first entry, -1 when it is absent or null.
    void Select(const VolumePointer& volume);
    // The volume at the selected index; an index (as unsigned) not below the
    // count is reset to -1 and gives the empty reference.
    WeakVolume GetSelected();
    static std::int64_t GetSelectedIndex() { return selectedIndex.load(); }

    // "" for no volume; the one volume's kept hash; else the SHA-1 (40
    // upper-case hex digits) of the kept hashes in list order.
    String GetHash() const;
    // The first volume's content hash, computed if need be; "" when empty.
    virtual String GetFirstHash();

    // Creates the textures of every volume, in list order, stopping at the
    // first failure. Each volume that uploads in this pass is logged
    // ("Uploaded " + name + " Sucessfullly") and the modified task is posted
    // once; a pass that uploaded nothing new (a retry while a later volume
    // keeps failing) logs and posts nothing but a first failure. Main
    // thread, with the render context current.
    virtual void UploadAll();
    // The same pass without the post: whether a volume uploaded in it, so
    // that a caller holding the upload lock posts only once it is free.
    bool UploadPass();
    // Whether the last upload pass created every volume's textures; false
    // from each add until then.
    bool IsAllUploaded() const { return allUploaded.load(); }
    // Histogram, then window, of each volume.
    virtual void RefreshHistograms();
    // Each volume's transfer-function tables, and on the main thread the
    // program of a volume uploaded on the OpenGL worker. Needs the main
    // context.
    void UpdateTransferFunctions();
    // Posts "VolumeTexture::TexturesModified", which emits TexturesModifiedSignal
    // on the main thread.
    static void TexturesModified();
    static boost::signals2::signal<void()>& TexturesModifiedSignal();
    // Taken around the upload check of every set's per-frame update.
    static std::recursive_mutex& UploadLock();

    // Presentations. Applies selection, visibility and presets at once and
    // keeps the status as the target of BlendWindows; posts
    // "VolumeTexture::UpdateTransferFunctions".
    void ApplyStatus(VolumeTextureStatus status);
    // Moves thresholds and windows towards the applied status; x is the
    // time in seconds since it was applied. Past TransitionSeconds the saved
    // values are set and the status is dropped.
    void BlendWindows(float x);
    // The set's state as a status: selected index and, per volume in list
    // order, kept hash, hidden flag, thresholds, window and sorted presets.
    static void GetStatus(const Pointer& set, VolumeTextureStatus& out);
    // The applied status still blending; empty when none.
    std::shared_ptr<const VolumeTextureStatus> GetPendingStatus() const;

    // Placement of the set: -(M * (0, 0, 0, 1)) of the first volume's model
    // matrix, set when a volume enters an empty set.
    glm::dvec4 GetCentreOffset() const;

    // The set's own transform: the user's global alignment, applied about
    // the first volume's centre. Matrices are column-major 4 x 4 doubles on
    // column vectors (in A * B, B applies first).
    struct GlobalTransform {
        glm::dmat4 rotation{1.0};
        glm::dvec4 translation{0.0, 0.0, 0.0, 1.0};
        glm::dvec4 scale{1.0, 1.0, 1.0, 1.0};
    };
    // Stores the three together, then emits TransformChangedSignal (outside
    // the lock). The model matrix follows at the next Update.
    void SetGlobalTransform(const glm::dmat4& rotation, const glm::dvec4& translation, const glm::dvec4& scale);
    GlobalTransform GetGlobalTransform() const;
    // Reads, changes and stores the transform in one hold of the transform
    // lock, so an edit made by another thread at the same time is kept;
    // then emits TransformChangedSignal (outside the lock). The change must
    // not take the set's locks.
    void EditGlobalTransform(const std::function<void(GlobalTransform&)>& change);
    // Emitted after every SetGlobalTransform; the scene saves its alignment
    // document from it.
    static boost::signals2::signal<void()>& TransformChangedSignal();
    // Global transform and base matrix back to identity, the outline
    // refreshed, the modified task posted. The inverse alignment is left to
    // the next Update.
    void ResetTransform();
    // base matrix * inverse alignment, each copied under the transform lock.
    glm::dmat4 GetModelMatrix() const;
    glm::dmat4 GetInverseModelMatrix() const;
    // The matrix times v, v's fourth component used as given.
    glm::dvec4 ApplyModelMatrix(const glm::dvec4& v) const;
    glm::dvec4 ApplyInverseModelMatrix(const glm::dvec4& v) const;
    glm::dmat4 GetInverseAlignment() const;
    glm::dmat4 GetBaseMatrix() const;
    // T(c) * T(t) * S(g) * R * T(-o) * T(-c) from the current members: c the
    // centre, t, g, R the global transform, o the centre offset. Update
    // stores its inverse as the inverse alignment.
    glm::dmat4 ComposeAlignment();

    // The first volume's transform times (size / 2, 0.5): the fourth
    // component 0.5 halves any translation the transform holds. Saved
    // alignments were made with it, so it stays. (0, 0, 0, 0) when empty.
    virtual glm::dvec4 GetCentre();
    // The union of the volumes' world boxes, each computed and kept by its
    // volume; the empty box (+-1e299) when the list is empty.
    virtual vtkBoundingBox GetBounds();
    // The first volume's physical size; (1, 1, 1) when empty.
    virtual glm::dvec3 GetFirstSize();
    // Per axis the largest physical size; (1, 1, 1) when empty.
    virtual glm::dvec3 GetMaxSize();
    // Rebuilds the green "Bounding Box" outline when the bounds changed and
    // the outline is shown; a hidden outline keeps its tubes until it is
    // shown and the bounds change again. Bounds of zero extent build none,
    // and an empty set drops the outline.
    void RefreshBoundingBox();
    Element* GetBoundingBoxElement() const { return boundingBoxElement.load(); }
    // The set's own structures ("Image Series Tools"): the outline.
    ElementGroup& GetElementGroup() { return elementGroup; }

    // The per-frame update, main thread: each volume's transform, the
    // upload pass while one is due, the alignment, the outline and a
    // playback step.
    virtual void Update();

    // The matrix a volume's own objects (computed meshes) are drawn through
    // under the caller's scene matrix m: m · the set's inverse model · the
    // volume's inverse model. Drawing and the search for structures near a
    // point both use it, so what is found is where it is drawn.
    glm::dmat4 GetVolumeObjectMatrix(const glm::dmat4& m, const BasicVolumeTexture& volume) const;

    // Drawing, main thread with the render context current. m is the
    // caller's scene matrix; each sets the shared object matrix for what it
    // draws. The group's highlighted elements and each volume's into target:
    virtual void DrawGroup(const std::shared_ptr<FrameBufferObject>& target, const glm::dmat4& m);
    // The group's and each volume's per-frame element updates.
    virtual void DrawObjects(const glm::dmat4& m);
    // The slice plane through point with the given normal, each volume
    // through its Draw3D (Draw2D for the simple one) under
    // GetModelMatrix() * m. With only, that volume alone, drawn even when
    // hidden and left as hidden as it was. block and a, b pass through.
    virtual void DrawSlice(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                           const glm::dvec3& normal, float a, float b, const VolumePointer& only);
    virtual void DrawSliceSimple(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                                 const glm::dvec3& normal, const VolumePointer& only);
    // The checkerboard comparison of a and b on the plane: squares of 75
    // pixels alternate, shifted by the checkerboard offset. Nothing (and no
    // program built) when a or b is null; they need not be in the set.
    virtual void DrawCompareSlice(const glm::dmat4& m, const glm::dvec3& point, const glm::dvec3& normal,
                                  const VolumePointer& a, const VolumePointer& b);
    // The first ten shown volumes added on the plane, each tinted by its
    // rank's colour of the visible spectrum. All ten programs are built on
    // the first call.
    virtual void DrawBlendedSlice(const glm::dmat4& m, const glm::dvec3& point, const glm::dvec3& normal);
    // One (distance, uid) pair per structure of each volume's group: the
    // distance from x to the structure's nearest point, both where the
    // structure is drawn under the scene matrix m (GetVolumeObjectMatrix);
    // 0 for a point inside a closed mesh. Nothing is removed from out.
    void FindElementsNear(const glm::dvec4& x, const glm::dmat4& m, std::multimap<double, std::int32_t>& out,
                          bool visibleOnly);

    // The shift of the compare slice's checkerboard in pixels, one for the
    // whole process. The document sets it every frame from the mouse.
    static void SetCheckerboardOffset(const glm::ivec2& offset);
    static glm::ivec2 GetCheckerboardOffset();
    // |trunc(x)| / 10, |trunc(y)| / 10 in integers: the pattern moves one
    // pixel for every ten units of mouse movement.
    static glm::ivec2 CheckerboardOffsetForMouse(double x, double y);

    // Playback: the volumes shown one after another as a 4D series. The
    // windowing form sets these from its buttons and speed box.
    std::atomic<bool> play{false};
    // While playing, each newly reached volume takes the first volume's
    // thresholds, window and presets.
    std::atomic<bool> sync{true};
    std::atomic<std::int32_t> playIndex{0};
    // Volumes per second; 0 never advances.
    std::atomic<double> playRate{10.0};
    // Forgets when playback last advanced, so that the next step starts
    // timing afresh (tests that move the clock back use it).
    static void RestartPlaybackClock();

    // Three doubles of the body area's view; stored here, read elsewhere.
    void SetViewAnchor(double* anchor) { viewAnchor.store(anchor); }
    double* GetViewAnchor() const { return viewAnchor.load(); }

private:
    // Posts "Update Transfer Function" for this set (replacing a waiting one).
    void PostTransferFunctionUpdate();
    // Forgets the upload failures of volumes no longer in the list. Under
    // the list lock.
    void ForgetFailuresOutsideList();
    // One playback step of Update.
    void PlayStep();
    // Rebuilds the outline's tubes for b. Under the bounds lock.
    void OutlineBounds(Element* frame, const vtkBoundingBox& b);

    static std::atomic<std::int64_t> selectedIndex;

    std::atomic<bool> allUploaded{true};

    // Held across a refresh of the outline, so two threads refreshing at
    // once build one outline. Guards the bounds cache.
    std::recursive_mutex boundsLock;
    // A vtkBoundingBox's six bounds: what the outline was last built for.
    std::array<double, 6> boundsCache;
    // Made on the first refresh; the element registry owns it.
    std::atomic<Element*> boundingBoxElement{nullptr};

    // Guards the matrices and vectors below; each is copied in or out in one hold.
    mutable std::recursive_mutex transformLock;
    glm::dmat4 baseMatrix{1.0};
    glm::dmat4 inverseAlignment{1.0};
    glm::dvec4 centreOffset{0.0, 0.0, 0.0, 1.0};
    GlobalTransform global;

    ElementGroup elementGroup{String("Image Series Tools"), true, ElementGroup::ToolRootUid};

    mutable std::recursive_mutex statusLock;
    std::shared_ptr<const VolumeTextureStatus> pendingStatus;

    std::atomic<double*> viewAnchor{nullptr};

    // Recursive: list operations call one another while holding it.
    mutable std::recursive_mutex listLock;
    VolumeList volumes;
    // Volumes whose failed upload was reported (logged and boxed): a volume
    // that keeps failing is reported once, not at every frame's retry,
    // until it uploads or leaves the set. Under the list lock; entries are
    // always in the list, so the addresses stay those of live volumes.
    std::vector<const BasicVolumeTexture*> reportedFailures;
};
