#include "volume/set/VolumeTexture.h"

#include <vtkBoundingBox.h>

#include <algorithm>
#include <iterator>

#include "foundation/codec/Hash.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/forms/MessageBoxForm.h"

std::atomic<std::int64_t> VolumeTexture::selectedIndex{-1};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

template <class List>
auto FindEntry(List& volumes, const BasicVolumeTexture* volume) {
    return std::find_if(volumes.begin(), volumes.end(),
                        [volume](const BasicVolumeTexture::Pointer& entry) { return entry.get() == volume; });
}

}  // namespace

VolumeTexture::VolumeTexture() {
    volumes.reserve(ReservedVolumes);
    vtkBoundingBox().GetBounds(boundsCache.data());
}

VolumeTexture::~VolumeTexture() {
    // Not virtual dispatch: a derived set is gone by now.
    VolumeTexture::Clear(false);
}

void VolumeTexture::AddVolume(VolumePointer volume) {
    if (!volume) return;
    // Every add, even of a volume already present: pre-integrated tables are
    // rebuilt for the new set of volumes only once asked for again.
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.VolumeUsePreInt = false; });
    {
        Guard hold(listLock);
        if (FindEntry(volumes, volume.get()) != volumes.end()) return;
        volume->SetParent(shared_from_this());
        volume->Show();
        allUploaded = false;
        volume->RebuildTransform();
        // Without a current context (loading threads) the volume leaves its
        // histogram to the upload.
        volume->UpdateHistogram();
        volumes.push_back(volume);
        Select(volume);
        if (volumes.size() == 1) {
            const glm::dvec4 offset = -(volume->GetModelMatrix() * glm::dvec4(0.0, 0.0, 0.0, 1.0));
            Guard transform(transformLock);
            centreOffset = offset;
        }
    }
    TexturesModified();
    PostTransferFunctionUpdate();
}

void VolumeTexture::RemoveVolume(const VolumePointer& volume) {
    {
        Guard hold(listLock);
        if (volume) {
            const auto entry = FindEntry(volumes, volume.get());
            if (entry != volumes.end()) volumes.erase(entry);
            ForgetFailuresOutsideList();
        }
    }
    TexturesModified();
}

void VolumeTexture::RemoveAll() {
    // Released after the lock: a volume's last release hands its textures
    // to the render task queue, which is never posted to under this lock.
    VolumeList removed;
    {
        Guard hold(listLock);
        removed.swap(volumes);
        ForgetFailuresOutsideList();
        SetSelectedIndex(-1);
    }
    TexturesModified();
}

void VolumeTexture::Clear(bool keepFirst) {
    // Released after the lock, as in RemoveAll.
    VolumeList removed;
    {
        Guard hold(listLock);
        const std::size_t kept = keepFirst ? std::min<std::size_t>(volumes.size(), 1) : 0;
        removed.assign(std::make_move_iterator(volumes.begin() + std::ptrdiff_t(kept)),
                       std::make_move_iterator(volumes.end()));
        volumes.resize(kept);
        ForgetFailuresOutsideList();
        SetSelectedIndex(-1);
    }
    if (!keepFirst) viewAnchor = nullptr;
    TexturesModified();
}

void VolumeTexture::MoveUp(const VolumePointer& volume) {
    {
        Guard hold(listLock);
        if (volumes.size() < 2) return;
        for (std::size_t i = 1; i < volumes.size(); ++i)
            if (volumes[i] == volume) {
                std::swap(volumes[i], volumes[i - 1]);
                break;
            }
    }
    TexturesModified();
}

void VolumeTexture::MoveDown(const VolumePointer& volume) {
    {
        Guard hold(listLock);
        if (volumes.size() < 2) return;
        for (std::size_t i = 0; i + 1 < volumes.size(); ++i)
            if (volumes[i] == volume) {
                std::swap(volumes[i], volumes[i + 1]);
                break;
            }
    }
    TexturesModified();
}

bool VolumeTexture::Contains(const VolumePointer& volume) const {
    Guard hold(listLock);
    return volume && FindEntry(volumes, volume.get()) != volumes.end();
}

std::uint64_t VolumeTexture::GetCount() const {
    Guard hold(listLock);
    return volumes.size();
}

VolumeTexture::VolumeList VolumeTexture::GetVolumes() const {
    Guard hold(listLock);
    return volumes;
}

VolumeTexture::WeakVolume VolumeTexture::GetFirst() const {
    Guard hold(listLock);
    return volumes.empty() ? WeakVolume() : WeakVolume(volumes.front());
}

VolumeTexture::WeakVolume VolumeTexture::FindByName(const String& name) const {
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes)
        if (volume->name == name) return volume;
    return {};
}

VolumeTexture::WeakVolume VolumeTexture::FindByHash(const String& hash) const {
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes)
        if (volume->GetKeptHash() == hash) return volume;
    return {};
}

void VolumeTexture::ShowVolume(const VolumePointer& volume) {
    if (!volume) return;
    Guard hold(listLock);
    volume->Show();
}

void VolumeTexture::HideVolume(const VolumePointer& volume) {
    if (!volume) return;
    Guard hold(listLock);
    volume->Hide();
}

void VolumeTexture::ShowAll() {
    for (const VolumePointer& volume : GetVolumes()) ShowVolume(volume);
}

void VolumeTexture::HideFrom(std::uint8_t first) {
    const VolumeList copy = GetVolumes();
    for (std::size_t i = first; i < copy.size(); ++i) HideVolume(copy[i]);
}

void VolumeTexture::SetSelectedIndex(std::int64_t index) {
    Guard hold(listLock);
    selectedIndex = index;
}

void VolumeTexture::Select(const VolumePointer& volume) {
    Guard hold(listLock);
    const auto entry = volume ? FindEntry(volumes, volume.get()) : volumes.end();
    SetSelectedIndex(entry == volumes.end() ? -1 : std::int64_t(entry - volumes.begin()));
}

VolumeTexture::WeakVolume VolumeTexture::GetSelected() {
    Guard hold(listLock);
    const auto index = static_cast<std::uint64_t>(selectedIndex.load());
    if (index < volumes.size()) return volumes[index];
    SetSelectedIndex(-1);
    return {};
}

String VolumeTexture::GetHash() const {
    Guard hold(listLock);
    if (volumes.empty()) return String();
    if (volumes.size() == 1) return volumes.front()->GetKeptHash();
    SHA1 hash;
    for (const VolumePointer& volume : volumes) hash.Update(volume->GetKeptHash());
    hash.Final();
    return hash.GetHexDigest();
}

String VolumeTexture::GetFirstHash() {
    // Hashing a large volume takes a while: the list stays free meanwhile.
    const VolumePointer first = GetFirst().lock();
    return first ? first->GetHash() : String();
}

void VolumeTexture::UploadAll() {
    if (UploadPass()) TexturesModified();
}

bool VolumeTexture::UploadPass() {
    const VolumeTexture::Pointer self = shared_from_this();
    VolumePointer newFailure;
    // The pass is retried every frame while a volume fails: what uploaded
    // in an earlier pass is neither logged again nor announced again (the
    // announcement makes the scene read its alignment document anew).
    bool uploadedNow = false;
    {
        Guard hold(listLock);
        allUploaded = true;
        for (const VolumePointer& volume : volumes) {
            volume->SetParent(self);
            const bool before = volume->uploaded;
            const bool ok = volume->CreateGLTextures();
            allUploaded = allUploaded && ok;
            const auto reported = std::find(reportedFailures.begin(), reportedFailures.end(), volume.get());
            if (ok) {
                if (!before) {
                    Log("Uploaded " + volume->name + " Sucessfullly");
                    uploadedNow = true;
                }
                if (reported != reportedFailures.end()) reportedFailures.erase(reported);
                continue;
            }
            // Tell the user once, not at every frame (a box per frame leaves
            // no way even to quit).
            if (reported == reportedFailures.end()) {
                Log("Failed to Upload " + volume->name);
                reportedFailures.push_back(volume.get());
                newFailure = volume;
            }
            break;
        }
    }
    // The program's own box, which returns at once: a system box would stop
    // the main thread, and with it every frame, until the user answered.
    // Told once the list is free; the set keeps its volumes and draws those
    // that uploaded.
    if (newFailure)
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
            box->ShowMessage("OpenGL Error", "Unable to upload to OpenGL, please quit and try again.");
    return uploadedNow;
}

void VolumeTexture::RefreshHistograms() {
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes) {
        volume->UpdateHistogram();
        volume->UpdateWindow();
    }
}

void VolumeTexture::UpdateTransferFunctions() {
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes) {
        // A volume uploaded on the OpenGL worker gets its program here,
        // where the program table lives.
        volume->SelectProgramOnMainThread();
        volume->UpdateTransferFunction();
    }
}

void VolumeTexture::TexturesModified() {
    RenderTaskQueue::Post([] { TexturesModifiedSignal()(); }, "VolumeTexture::TexturesModified");
}

boost::signals2::signal<void()>& VolumeTexture::TexturesModifiedSignal() {
    // Never destroyed: a task posted at exit may still emit it.
    static auto* signal = new boost::signals2::signal<void()>();
    return *signal;
}

std::recursive_mutex& VolumeTexture::UploadLock() {
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

glm::dvec4 VolumeTexture::GetCentreOffset() const {
    Guard hold(transformLock);
    return centreOffset;
}

void VolumeTexture::PostTransferFunctionUpdate() {
    // The task holds the set, so the set lives until the rebuild has run.
    RenderTaskQueue::PostOrReplace([self = shared_from_this()] { self->UpdateTransferFunctions(); },
                                   "Update Transfer Function");
}

void VolumeTexture::ForgetFailuresOutsideList() {
    std::erase_if(reportedFailures, [this](const BasicVolumeTexture* volume) {
        return FindEntry(volumes, volume) == volumes.end();
    });
}
