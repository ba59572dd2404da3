// The cursor asked for on any thread and shown by the main loop: a change is
// shown once, the same number again shows nothing, numbers without a cursor
// are kept but show nothing.
#include <gtest/gtest.h>

#include <thread>

#include "platform/input/Cursors.h"
#include "support/GLTestWindow.h"

namespace {

class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();  // the video system the cursors belong to
        platform::InitCursors();
        start = platform::CursorApplications();
    }
    std::uint64_t Shown() const { return platform::CursorApplications() - start; }
    std::uint64_t start = 0;
};

}  // namespace

TEST_F(Cursors, InitialisingSetsTheArrowWithoutShowingIt) {
    EXPECT_EQ(platform::GetMouseCursor(), 0);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 0u);
}

TEST_F(Cursors, ChangeIsShownOnceAndTheSameNumberShowsNothing) {
    platform::SetMouseCursor(7);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 1u);
    platform::ApplyMouseCursor();
    platform::SetMouseCursor(7);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 1u);
    platform::SetMouseCursor(0);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 2u);
}

TEST_F(Cursors, NumberAskedForOnAnotherThreadIsShownByTheMainLoop) {
    std::thread handler([] { platform::SetMouseCursor(10); });
    handler.join();
    EXPECT_EQ(Shown(), 0u) << "nothing is shown off the main thread";
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 1u);
    EXPECT_EQ(platform::GetMouseCursor(), 10);
}

TEST_F(Cursors, NumbersWithoutACursorAreKeptButShowNothing) {
    platform::SetMouseCursor(12);
    platform::ApplyMouseCursor();
    platform::SetMouseCursor(-1);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 0u);
    EXPECT_EQ(platform::GetMouseCursor(), -1);
    platform::SetMouseCursor(0);
    platform::ApplyMouseCursor();
    EXPECT_EQ(Shown(), 1u) << "back from a number without a cursor";
}
