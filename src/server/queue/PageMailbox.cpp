/*
 * Passes page text between threads by swapping strings under one mutex, and tracks one awaited
 * structure: Expect arms it, PutPage or PutFailure settles it, and TakeGivenUp reports it once.
 */
#include "server/queue/PageMailbox.h"

#include <utility>

#include "foundation/time/Clock.h"

String PageMailbox::Put(String text) {
    std::lock_guard hold(lock_);
    text_.swap(text);
    return text;
}

String PageMailbox::PutPage(std::int32_t uid, String text) {
    std::lock_guard hold(lock_);
    if (uid == expectedUid_) expectedUid_ = 0;
    text_.swap(text);
    return text;
}

void PageMailbox::PutFailure(std::int32_t uid, const String& reason) {
    std::lock_guard hold(lock_);
    if (uid != expectedUid_ || givenUp_) return;
    lastReason_ = reason;
    // Asked of 3 servers, the count goes 3, 2, 1, 0: the third failure gives the page up, and its
    // reason is the one reported.
    if (--pendingServers_ <= 0) givenUp_ = true;
}

String PageMailbox::Take() {
    String taken;
    std::lock_guard hold(lock_);
    taken.swap(text_);
    return taken;
}

void PageMailbox::Expect(std::int32_t uid, std::int32_t servers) {
    std::lock_guard hold(lock_);
    expectedUid_ = servers > 0 ? uid : 0;
    pendingServers_ = servers;
    askedAt_ = MonotonicMilliseconds();
    lastReason_.clear();
    givenUp_ = false;
    givenUpTaken_ = false;
}

PageMailbox::GivenUp PageMailbox::TakeGivenUp() {
    std::lock_guard hold(lock_);
    if (expectedUid_ == 0 || givenUpTaken_) return {};
    if (!givenUp_ && MonotonicMilliseconds() - askedAt_ >= kPageWaitMs) {
        givenUp_ = true;
        lastReason_ = "no answer within " + String(int(kPageWaitMs / 1000.0)) + " s";
    }
    if (!givenUp_) return {};
    // expectedUid_ stays set, so WasGivenUp keeps answering true until the next Expect or until
    // the page comes after all.
    givenUpTaken_ = true;
    return {expectedUid_, lastReason_};
}

bool PageMailbox::WasGivenUp(std::int32_t uid) const {
    std::lock_guard hold(lock_);
    return uid != 0 && uid == expectedUid_ && givenUp_;
}
