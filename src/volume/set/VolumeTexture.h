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
// tasks run on the main thread. Lock order, outermost first:
//   render task queue -> status lock -> upload lock -> list lock -> volume.
// Render tasks run with the queue's lock held and take the list lock, so the
// set posts only after it has released its own locks; no code may post a
// render task while holding a set's list lock.
//
// The selected index is one value for the whole process, shared by every
// set: selecting in either set moves it. It is written under the writing
// set's list lock and read anywhere without a lock, hence atomic.
#include <boost/signals2/signal.hpp>

#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTextureStatus.h"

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
    // first failure. Main thread, with the render context current.
    virtual void UploadAll();
    // Whether the last upload pass created every volume's textures; false
    // from each add until then.
    bool IsAllUploaded() const { return allUploaded.load(); }
    // Histogram, then window, of each volume.
    virtual void RefreshHistograms();
    // Each volume's transfer-function tables. Needs the main context.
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

    // Three doubles of the body area's view; stored here, read elsewhere.
    void SetViewAnchor(double* anchor) { viewAnchor.store(anchor); }
    double* GetViewAnchor() const { return viewAnchor.load(); }

private:
    // Posts "Update Transfer Function" for this set (replacing a waiting one).
    void PostTransferFunctionUpdate();
    // Forgets the upload failures of volumes no longer in the list. Under
    // the list lock.
    void ForgetFailuresOutsideList();

    static std::atomic<std::int64_t> selectedIndex;

    std::atomic<bool> allUploaded{true};

    // Guards the centre offset (and, with the set transform, its matrices).
    mutable std::recursive_mutex transformLock;
    glm::dvec4 centreOffset{0.0, 0.0, 0.0, 1.0};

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
