#pragma once
// Where a relay-server client leaves the page text it received and the
// document's page-text thread picks it up. The two run on different threads,
// so a reply is placed and taken whole, each under the box's lock: a reply
// put while the page thread takes is either taken with it or waits for the
// next take, and is never emptied away unseen.
//
// The box also keeps the page it waits for: the structure asked, of how many
// servers, and since when. A page that every asked server failed to give, or
// that has not come within kPageWaitMs, is given up once, with the reason,
// so the page thread can say that it cannot be had and the next selection
// of the same structure asks again.
//
// The document owns the box by shared pointer and hands it to every page
// request, so a client that answers after the document went writes into a
// box that still exists.
#include <cstdint>
#include <mutex>

#include "foundation/text/String.h"

class PageMailbox {
public:
    // How long a page is waited for before it is given up.
    static constexpr double kPageWaitMs = 30000.0;

    // Leaves `text` for the next Take. A text still waiting is replaced (only
    // the latest page is worth showing) and returned, so the writer can tell
    // which reply nobody will see; empty when the box was empty.
    String Put(String text);
    // Put, for the page of `uid`: the page waited for, when it is that one,
    // has come.
    String PutPage(std::int32_t uid, String text);
    // A server could not give the page of `uid`, for `reason`. The page
    // waited for is given up once every asked server failed.
    void PutFailure(std::int32_t uid, const String& reason);

    // The waiting text, or empty when there is none, and an empty box: the
    // copy and the emptying happen in one hold of the lock.
    String Take();

    // The page of `uid` is asked of `servers` servers now (the program's
    // clock). A page asked of no server is not waited for.
    void Expect(std::int32_t uid, std::int32_t servers);
    // The structure given up and why, handed over once: when every asked
    // server failed, or kPageWaitMs passed without the page. Nothing (uid 0)
    // otherwise.
    struct GivenUp {
        std::int32_t uid = 0;
        String reason;
    };
    GivenUp TakeGivenUp();
    // Whether the page of `uid` was given up (and not asked again since).
    bool WasGivenUp(std::int32_t uid) const;

private:
    mutable std::mutex lock_;
    String text_;
    // The page waited for; uid 0 when none.
    std::int32_t expectedUid_ = 0;
    std::int32_t pendingServers_ = 0;
    double askedAt_ = 0;
    String lastReason_;
    bool givenUp_ = false;
    bool givenUpTaken_ = false;
};
