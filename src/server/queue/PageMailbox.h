#pragma once
// Where a relay-server client leaves the page text it received and the
// document's page-text thread picks it up. The two run on different threads,
// so a reply is placed and taken whole, each under the box's lock: a reply
// put while the page thread takes is either taken with it or waits for the
// next take, and is never emptied away unseen.
//
// The document owns the box by shared pointer and hands it to every page
// request, so a client that answers after the document went writes into a
// box that still exists.
#include <mutex>

#include "foundation/text/String.h"

class PageMailbox {
public:
    // Leaves `text` for the next Take. A text still waiting is replaced (only
    // the latest page is worth showing) and returned, so the writer can tell
    // which reply nobody will see; empty when the box was empty.
    String Put(String text);

    // The waiting text, or empty when there is none, and an empty box: the
    // copy and the emptying happen in one hold of the lock.
    String Take();

private:
    std::mutex lock_;
    String text_;
};
