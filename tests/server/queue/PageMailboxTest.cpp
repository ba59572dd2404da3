// The page mailbox between a relay client and the page-text thread: a put
// replaces what nobody took and says what it replaced; a take hands the text
// over and leaves the box empty. (The document's page tests run a writer
// against the page-text loop through it.)
#include <gtest/gtest.h>

#include "server/queue/PageMailbox.h"

TEST(PageMailbox, ATakeHandsOverTheTextOnceAndEmptiesTheBox) {
    PageMailbox box;
    EXPECT_EQ(box.Take(), "") << "a new box holds nothing";
    EXPECT_EQ(box.Put("first"), "");
    EXPECT_EQ(box.Take(), "first");
    EXPECT_EQ(box.Take(), "");
}

TEST(PageMailbox, APutReplacesAnUntakenTextAndReturnsIt) {
    PageMailbox box;
    EXPECT_EQ(box.Put("first"), "");
    EXPECT_EQ(box.Put("second"), "first");
    EXPECT_EQ(box.Take(), "second");
    EXPECT_EQ(box.Put("third"), "") << "the taken text is no longer in the box";
}
