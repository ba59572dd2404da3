/*
 * Copies whole mouse events into and out of one static under its mutex, so a reader never gets a
 * mix of two events.
 */
#include "anatomy/scene/SceneMouseEvent.h"

#include <mutex>

namespace {

struct LastEvent {
    std::mutex lock;
    MouseEventArgs event;
};

LastEvent& TheLastEvent() {
    static LastEvent last;
    return last;
}

}  // namespace

void SetLastSceneMouseEvent(const MouseEventArgs& event) {
    LastEvent& last = TheLastEvent();
    std::lock_guard hold(last.lock);
    last.event = event;
}

MouseEventArgs GetLastSceneMouseEvent() {
    LastEvent& last = TheLastEvent();
    std::lock_guard hold(last.lock);
    return last.event;
}
