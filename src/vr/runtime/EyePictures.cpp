/*
 * Decides view by view whether the last picture can be shown again. EyeSceneStamp hashes the state
 * the views share into one number, which Needs compares, with the view's own matrices, against the
 * record left by Drawn. After Needs returns true the caller must draw and then call Drawn, or the
 * view keeps asking for a new picture.
 */
#include "vr/runtime/EyePictures.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "vr/controls/Control3D.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/VRSwitches.h"

namespace {

// FNV-1a over the bytes of each value in turn.
class Stamp {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    template <typename T>
    void Add(const T& value) {
        // Raw bytes are hashed, so a pointer counts by its address, not by what it points to.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof(value));
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

void AddSwitches(Stamp& stamp) {
    for (const std::atomic<bool>* flag : {&RenderEyes, &PreviewInWindow, &ControllersEnabled, &ShowControllerAvatars,
                                          &ShowPointers, &GazeTracking, &TrackerTracking, &CameraTracking,
                                          &ShowControllerOverlays})
        stamp.Add(flag->load());
    stamp.Add(TrackerDeviceIndex.load());
    stamp.Add(CameraDeviceIndex.load());
    stamp.Add(LeftHandTool.load());
    stamp.Add(RightHandTool.load());
    // Without a root nothing is added, so its appearing later changes the stamp too.
    if (const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance()) {
        stamp.Add(root->ShowFloor.load());
        stamp.Add(root->ShowDome.load());
    }
}

void AddBodyArea(Stamp& stamp) {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        const BodyArea::UniformTransform scene = area->GetSceneTransform();
        stamp.Add(scene.rotation);
        stamp.Add(scene.translation);
        stamp.Add(scene.scale);
        stamp.Add(area->GetTemplateMatrix());
        stamp.Add(area->GetViewMatrix());
        stamp.Add(area->GetInteractionTime());
    }
    stamp.Add(BodyArea::GetClickPosition());
    stamp.Add(BodyArea::GetHoverPosition());
    stamp.Add(Element::GetHighlightTime());
    const std::vector<Element*> highlighted = Element::GetHighlightList();
    // The elements count by address and in list order; the length goes in first, and an empty list
    // adds only that.
    stamp.Add(highlighted.size());
    if (!highlighted.empty()) stamp.Bytes(highlighted.data(), highlighted.size() * sizeof(Element*));
}

}  // namespace

std::uint64_t EyeSceneStamp(const vr::TrackedDevicePose_t* poses) {
    // A structure shown, hidden, highlighted or selected from anywhere
    // (the desktop's tree too) counts as a change of what the eyes show.
    static const boost::signals2::scoped_connection elements =
        ElementStateChanged().connect([] { Control3D::NoteTreeChange(); });
    Stamp stamp;
    for (std::uint32_t device = 0; device < vr::k_unMaxTrackedDeviceCount; ++device) {
        const vr::TrackedDevicePose_t& pose = poses[device];
        // Fields are added one by one to leave out the velocities, which would change the stamp
        // without changing the picture.
        stamp.Add(pose.mDeviceToAbsoluteTracking);
        stamp.Add(pose.eTrackingResult);
        stamp.Add(pose.bPoseIsValid);
        stamp.Add(pose.bDeviceIsConnected);
    }
    stamp.Add(Control3D::TreeChanges());
    AddSwitches(stamp);
    AddBodyArea(stamp);
    // The draw settings are plain values; a record that ever holds more
    // than that is left to the refresh.
    if constexpr (std::is_trivially_copyable_v<CurrentDrawSettings>) stamp.Add(CurrentSettings.Copy());
    return stamp.Value();
}

bool EyePictures::Needs(int view, const glm::dmat4& viewMatrix, const glm::dmat4& projection, std::uint64_t scene,
                        double now) {
    // Drawn ignores such an index as well, so a view outside the array is drawn every time.
    if (view < 0 || view >= int(kept_.size())) return true;
    Kept& kept = kept_[std::size_t(view)];
    // Both limits must be reached. With frames 400 ms apart, a picture drawn at 0 is kept at 400,
    // 800, 1200 and 1600 and drawn again at 2000. The negated comparison makes a NaN time count as
    // old.
    const bool stale = kept.framesKept >= kEyeRefreshFrames && !(now - kept.time < kEyeRefreshMilliseconds);
    // Matrices are compared exactly, without tolerance: the smallest change of a value asks for a
    // new picture.
    if (!kept.valid || stale || kept.scene != scene || kept.view != viewMatrix || kept.projection != projection)
        return true;
    ++kept.framesKept;
    return false;
}

void EyePictures::Drawn(int view, const glm::dmat4& viewMatrix, const glm::dmat4& projection, std::uint64_t scene,
                        double now) {
    if (view < 0 || view >= int(kept_.size())) return;
    // framesKept is not given and so starts again at 0.
    kept_[std::size_t(view)] = Kept{true, viewMatrix, projection, scene, now};
}

// Default records have valid false, which makes Needs return true whatever the matrices and stamp
// are.
void EyePictures::Forget() { kept_ = {}; }
