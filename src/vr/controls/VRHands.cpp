/*
 * Passes the question whether the other hand is touching to a replaceable callback, kept with its
 * lock in function-local statics.
 */
#include "vr/controls/VRHands.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& QueryLock() {
    static std::mutex lock;
    return lock;
}
OtherHandTouchingQuery& Query() {
    static OtherHandTouchingQuery query;
    return query;
}

}  // namespace

void SetOtherHandTouchingQuery(OtherHandTouchingQuery query) {
    std::lock_guard<std::mutex> guard(QueryLock());
    Query() = std::move(query);
}

bool IsOtherHandTouching(std::uint32_t device) {
    OtherHandTouchingQuery query;
    {
        std::lock_guard<std::mutex> guard(QueryLock());
        // The copy keeps the callable alive if another thread replaces it during the call.
        query = Query();
    }
    // Asked outside the lock: the answer takes the document's own locks.
    return query && query(device);
}
