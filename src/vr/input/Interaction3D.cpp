#include "vr/input/Interaction3D.h"

#include "foundation/time/Clock.h"

template <typename Handler>
Interaction3D::HandlerId Interaction3D::HandlerMap<Handler>::Add(int key, Handler handler, HandlerId id) {
    std::lock_guard hold(lock);
    // A multimap inserts after the entries of an equal key.
    entries.insert({key, Entry{id, std::move(handler)}});
    return id;
}

template <typename Handler>
bool Interaction3D::HandlerMap<Handler>::Remove(HandlerId id) {
    std::lock_guard hold(lock);
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        if (at->second.id != id || at->second.removed) continue;
        // Erasing under a walk would pull the entry from under its iterator.
        if (walking > 0) {
            at->second.removed = true;
            removedDuringWalk = true;
        } else {
            entries.erase(at);
        }
        return true;
    }
    return false;
}

template <typename Handler>
template <typename Call>
void Interaction3D::HandlerMap<Handler>::Walk(Call call) {
    std::lock_guard hold(lock);
    ++walking;
    for (auto& [key, entry] : entries) {
        (void)key;
        if (!entry.removed) call(entry.handler);
    }
    if (--walking == 0 && removedDuringWalk) {
        removedDuringWalk = false;
        for (auto at = entries.begin(); at != entries.end();)
            at = at->second.removed ? entries.erase(at) : std::next(at);
    }
}

std::shared_ptr<Interaction3D> Interaction3D::GetInstance() {
    static std::mutex creation;
    static std::shared_ptr<Interaction3D> instance;
    std::lock_guard hold(creation);
    if (!instance) instance = std::make_shared<Interaction3D>();
    return instance;
}

Interaction3D::Interaction3D() : LastPassTime(std::int32_t(MonotonicMilliseconds())) {}

Interaction3D::HandlerId Interaction3D::AddRawHandler(int key, RawHandler handler) {
    return raw_.Add(key, std::move(handler), nextId_++);
}

Interaction3D::HandlerId Interaction3D::AddPoseHandler(int key, PoseHandler handler) {
    return pose_.Add(key, std::move(handler), nextId_++);
}

Interaction3D::HandlerId Interaction3D::AddControllerHandler(int key, ControllerHandler handler) {
    return controller_.Add(key, std::move(handler), nextId_++);
}

Interaction3D::HandlerId Interaction3D::AddStateHandler(int key, StateHandler handler) {
    return state_.Add(key, std::move(handler), nextId_++);
}

void Interaction3D::Remove(HandlerId id) {
    if (raw_.Remove(id) || pose_.Remove(id) || controller_.Remove(id)) return;
    state_.Remove(id);
}

bool Interaction3D::CallStateHandlers(const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t* states) {
    bool consumed = false;
    state_.Walk([&](const StateHandler& handler) {
        if (handler(poses, states)) consumed = true;
    });
    return consumed;
}

void Interaction3D::CallPoseHandlers(std::uint32_t device, const vr::TrackedDevicePose_t& pose) {
    pose_.Walk([&](const PoseHandler& handler) { handler(device, pose); });
}

void Interaction3D::CallControllerHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                           const vr::VRControllerState001_t& state) {
    controller_.Walk([&](const ControllerHandler& handler) { handler(event, pose, state); });
}

void Interaction3D::CallRawHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) {
    raw_.Walk([&](const RawHandler& handler) { handler(event, pose); });
}
