// Clipboard text: line-end and NUL conversions and the paste limit on a
// memory clipboard that keeps blocks byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "support/LogCapture.h"

namespace {

using namespace std::string_literals;

// Each test installs a fresh in-memory backend, then calls SetClipboardText and GetClipboardText
// while Block and Place reach the raw bytes behind them. This checks each direction of the
// conversion on its own, and lets pasting meet blocks that copying would not write. TearDown sets
// the backend to nullptr, so one test's blocks do not reach the next.
class ClipboardText : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClipboardBackend(clipboard_); }
    void TearDown() override { platform::SetClipboardBackend(nullptr); }
    // The fallback differs from every expected block, so a copy that stored nothing fails the
    // comparison.
    std::string Block() { return clipboard_->ReadBlock().value_or("(no text)"); }
    void Place(const std::string& block) { clipboard_->PutBlock(block); }

    std::shared_ptr<platform::MemoryClipboard> clipboard_ =
        std::make_shared<platform::MemoryClipboard>();
};

TEST_F(ClipboardText, CopyingWritesCarriageReturnLineEndsAndTwoNuls) {
    struct Case {
        std::string text, block;
    };
    // The s suffix keeps the NULs: a plain literal would end at its first one, turning "\0\0" into
    // an empty string.
    const Case cases[] = {
        {"a\nb", "a\r\nb\0\0"s},
        {"a\r\nb\r\n", "a\r\nb\r\n\0\0"s},  // no doubled CR
        {"a\rb\n\n", "ab\r\n\r\n\0\0"s},    // a lone CR goes
        {"", "\0\0"s},
    };
    for (const Case& c : cases) {
        SetClipboardText(c.text);
        EXPECT_EQ(Block(), c.block) << c.text;
    }
}

TEST_F(ClipboardText, PastingTurnsCarriageReturnLineEndsBackIntoLineFeeds) {
    for (const std::string& text : {"a\nb"s, "one\n\ntwo\n"s, "no line end"s}) {
        SetClipboardText(text);
        EXPECT_EQ(GetClipboardText(), text);
    }
    // Both CRs before the second line feed go, and one closing NUL is accepted where copying
    // writes two.
    Place("x\r\ny\r\r\n\0"s);
    EXPECT_EQ(GetClipboardText(), "x\ny\n");
}

TEST_F(ClipboardText, PastingDropsTheNulsAtTheEndAndKeepsInnerOnes) {
    Place("a\0b\0\0\0"s);
    EXPECT_EQ(GetClipboardText(), "a\0b"s);
    Place("\0\0"s);
    EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(ClipboardText, PastingWithoutTextOnTheClipboardGivesTheEmptyText) {
    clipboard_->Clear();
    EXPECT_EQ(GetClipboardText(), "");
    // The clipboard stays usable.
    SetClipboardText("after");
    EXPECT_EQ(GetClipboardText(), "after");
}

TEST_F(ClipboardText, ABlockOfTheLimitIsPastedAndOneByteMoreIsRefusedWithALogLine) {
    ASSERT_EQ(kLargestClipboardBlock, 1048576u);
    testsupport::LogCapture log;
    // The limit counts the closing NUL: 1048575 characters plus one NUL make exactly 1048576
    // bytes.
    Place(std::string(kLargestClipboardBlock - 1, 'x') + '\0');
    EXPECT_EQ(GetClipboardText(), std::string(kLargestClipboardBlock - 1, 'x'));
    EXPECT_TRUE(log.Messages().empty());

    // One byte over, the block is refused whole, not cut to the limit.
    Place(std::string(kLargestClipboardBlock, 'x') + '\0');
    EXPECT_EQ(GetClipboardText(), "");
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Too much data on the clipboard!!!"});
}

}  // namespace
