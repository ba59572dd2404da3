/*
 * Keeps four lists of handlers, sorted by key, and passes them device states, poses and events.
 * Lower keys are called first, so for controller and raw events, where the first handler to
 * consume ends the walk, the key acts as a priority. A walk holds its list's lock to the end;
 * handlers may still add or remove entries, because such changes are deferred until the outermost
 * walk finishes.
 */
#include "vr/input/Interaction3D.h"

#include <algorithm>
#include <type_traits>

#include "foundation/time/Clock.h"

template <typename Handler>
void Interaction3D::HandlerMap<Handler>::Insert(Entry entry) {
    // After the entries of an equal key, as a multimap inserts.
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry.key,
                                     [](int key, const Entry& other) { return key < other.key; });
    entries.insert(at, std::move(entry));
}

template <typename Handler>
Interaction3D::HandlerId Interaction3D::HandlerMap<Handler>::Add(int key, Handler handler, HandlerId id) {
    // A walk holds this lock throughout, so a count above zero here means a handler of this same
    // list is adding from within its call. That relies on the lock letting its owning thread in
    // again. Calls from other threads wait for the walk to end.
    std::lock_guard hold(lock);
    Entry entry{key, id, std::move(handler)};
    if (walking > 0) added.push_back(std::move(entry));
    else Insert(std::move(entry));
    return id;
}

template <typename Handler>
bool Interaction3D::HandlerMap<Handler>::Remove(HandlerId id) {
    std::lock_guard hold(lock);
    // An entry added during the current walk is still waiting here and was never called, so it can
    // be erased at once.
    for (auto at = added.begin(); at != added.end(); ++at) {
        if (at->id != id) continue;
        added.erase(at);
        return true;
    }
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        // An entry already marked counts as gone, so removing the same id twice returns false the
        // second time.
        if (at->id != id || at->removed) continue;
        // Erasing under a walk would move the entries from under it.
        if (walking > 0) {
            at->removed = true;
            removedDuringWalk = true;
        } else {
            entries.erase(at);
        }
        return true;
    }
    return false;
}

// Must run with the lock held and no walk in progress, since it moves entries. Waiting additions
// go in by order of arrival, which keeps handlers of equal key in the order they were added.
template <typename Handler>
void Interaction3D::HandlerMap<Handler>::FinishWalk() {
    if (removedDuringWalk) {
        removedDuringWalk = false;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
                      entries.end());
    }
    std::vector<Entry> pending = std::move(added);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    added.clear();
    for (Entry& entry : pending) Insert(std::move(entry));
}

template <typename Handler>
template <typename Call>
void Interaction3D::HandlerMap<Handler>::Walk(Call call) {
    std::lock_guard hold(lock);
    // Ends the walk also when a handler throws, so later additions are
    // not held back for ever.
    struct WalkScope {
        // Declared after the lock, so it is destroyed before it and the merge still runs under the
        // lock. In nested walks only the outermost brings the count back to zero.
        HandlerMap& map;
        explicit WalkScope(HandlerMap& m) : map(m) { ++map.walking; }
        ~WalkScope() {
            // Nearly every walk changes nothing: the merge is skipped then.
            if (--map.walking == 0 && (map.removedDuringWalk || !map.added.empty())) map.FinishWalk();
        }
    } scope(*this);
    // The vector neither grows nor shrinks during a walk (additions wait
    // in `added`, removals only mark), so its bounds are read once.
    Entry* const first = entries.data();
    Entry* const last = first + entries.size();
    for (Entry* entry = first; entry != last; ++entry) {
        // Skips a handler that was removed earlier in this walk.
        if (entry->removed) continue;
        // The callable's return type picks the mode: with bool the walk stops at the first true,
        // otherwise it visits every entry.
        if constexpr (std::is_same_v<decltype(call(entry->handler)), bool>) {
            if (call(entry->handler)) return;
        } else {
            call(entry->handler);
        }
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
    // All four lists draw ids from one counter, so an id alone is enough for Remove to find its
    // handler.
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
    // This lambda returns nothing, so every state handler runs even after one has consumed the
    // state.
    state_.Walk([&](const StateHandler& handler) {
        if (handler(poses, states)) consumed = true;
    });
    return consumed;
}

void Interaction3D::CallPoseHandlers(std::uint32_t device, const vr::TrackedDevicePose_t& pose) {
    pose_.Walk([&](const PoseHandler& handler) { handler(device, pose); });
}

bool Interaction3D::CallControllerHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                           const vr::VRControllerState001_t& state) {
    bool consumed = false;
    // The assignment is also the returned bool: with handlers at keys 10 and 20, a true from the
    // first ends the walk and the second is not called.
    controller_.Walk([&](const ControllerHandler& handler) { return consumed = handler(event, pose, state); });
    return consumed;
}

bool Interaction3D::CallRawHandlers(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) {
    bool consumed = false;
    raw_.Walk([&](const RawHandler& handler) { return consumed = handler(event, pose); });
    return consumed;
}
