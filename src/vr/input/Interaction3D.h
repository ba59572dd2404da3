#pragma once
// The process's registry of VR input handlers. Four kinds, each in a
// multimap of its own ordered by an integer key (equal keys in the order
// they were added) and under a recursive lock of its own:
// - state handlers see all 64 device states and poses at once and may
//   consume the whole input pass;
// - pose handlers are called for each tracker with its index and pose;
// - controller handlers for each controller with its pose and buttons;
// - raw handlers for the headset's gaze.
//
// Only the VR input thread walks the maps. A walk holds its map's lock, so
// registration from another thread waits for the walk's end; a handler may
// add or remove handlers of the map being walked (same thread, the lock is
// recursive): an added one is first called in the next walk, a removed one
// is not called again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <mutex>

#include "vr/sim/OpenVR.h"

class Interaction3D {
public:
    using RawHandler = std::function<bool(const vr::VREvent_t&, const vr::TrackedDevicePose_t&)>;
    using PoseHandler = std::function<bool(std::uint32_t, const vr::TrackedDevicePose_t&)>;
    using ControllerHandler =
        std::function<bool(const vr::VREvent_t&, const vr::TrackedDevicePose_t&, const vr::VRControllerState001_t&)>;
    using StateHandler = std::function<bool(const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*)>;
    // Returned by the Add calls; Remove takes it.
    using HandlerId = std::uint64_t;

    // The process's registry, made on first use.
    static std::shared_ptr<Interaction3D> GetInstance();

    // Tests make registries of their own; the program uses GetInstance.
    Interaction3D();

    HandlerId AddRawHandler(int key, RawHandler handler);
    HandlerId AddPoseHandler(int key, PoseHandler handler);
    HandlerId AddControllerHandler(int key, ControllerHandler handler);
    HandlerId AddStateHandler(int key, StateHandler handler);
    // Removes the handler from whichever map holds it; an unknown id is ignored.
    void Remove(HandlerId id);

    // The walks, in key order. The state walk calls every handler and
    // reports whether any consumed the pass; the pose walk ignores results.
    // The controller and raw walks end at the first handler that consumes
    // the device's event (the open radial menu, a clicked button), so the
    // control under the ray does not act on it as well; they report
    // whether one did.
    bool CallStateHandlers(const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t* states);
    void CallPoseHandlers(std::uint32_t device, const vr::TrackedDevicePose_t& pose);
    bool CallControllerHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                const vr::VRControllerState001_t& state);
    bool CallRawHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose);

    // The clock (milliseconds) at the end of the latest input pass; the
    // controller tools step continuous actions by the time since.
    std::atomic<std::int32_t> LastPassTime;

private:
    // A multimap by key kept as a vector sorted by key, equal keys in the
    // order they were added: a walk runs over contiguous entries, which
    // matters at 64 devices times hundreds of handlers per pass.
    template <typename Handler>
    struct HandlerMap {
        struct Entry {
            int key;
            HandlerId id;
            Handler handler;
            // Removed while a walk was running: the handler may be the one
            // running, so it is erased only when the walk ends.
            bool removed = false;
        };
        std::recursive_mutex lock;
        std::vector<Entry> entries;
        // Added during a walk (the vector must not grow under it); merged
        // when the walk ends.
        std::vector<Entry> added;
        int walking = 0;
        bool removedDuringWalk = false;

        HandlerId Add(int key, Handler handler, HandlerId id);
        bool Remove(HandlerId id);
        // Calls each handler in order until one returns true (when the call
        // returns a bool it is the handler's result).
        template <typename Call>
        void Walk(Call call);

    private:
        void Insert(Entry entry);
        void FinishWalk();
    };

    std::atomic<HandlerId> nextId_{1};
    HandlerMap<RawHandler> raw_;
    HandlerMap<PoseHandler> pose_;
    HandlerMap<ControllerHandler> controller_;
    HandlerMap<StateHandler> state_;
};
