#pragma once
// The mouse cursors the GUI shows, by number:
//   0 arrow, 1 I-beam, 2 wait, 3 cross, 4 up arrow (shown as the arrow),
//   5 size north-west/south-east, 6 size north-east/south-west,
//   7 size west/east, 8 size north/south, 9 size all, 10 hand,
//   11 help (shown as the arrow).
// Handlers ask for a cursor on the mouse input thread, but the window
// system's cursor calls belong to the main thread: SetMouseCursor only
// records the number, and the main loop applies it with ApplyMouseCursor
// when it changed.
#include <cstdint>
#include <vector>

namespace platform {

constexpr int kCursorCount = 12;
constexpr int kArrowCursor = 0;
constexpr int kWaitCursor = 2;

// Makes the system cursors that are not made yet and sets the current number
// to 0 without applying it. Main thread, once the window exists.
void InitCursors();

// Any thread. The number becomes the current one; the same number again
// changes nothing. Numbers outside 0..11 are recorded but show nothing.
void SetMouseCursor(int number);
int GetMouseCursor();

// Main thread, once a frame: shows the current cursor when it differs from
// the one last applied.
void ApplyMouseCursor();

// How many times a cursor was shown, for tests of the above.
std::uint64_t CursorApplications();

// The number of the cursor the window system shows now; -1 while it shows
// none of the twelve (its own default before the first is applied). Main
// thread.
int ShownMouseCursor();

// For tests of code that shows a cursor for a while: once recording is on,
// TakeMouseCursorRequests gives the numbers SetMouseCursor was given since
// its last call, oldest first (at most the last 64). Off by default.
void RecordMouseCursorRequests(bool on);
std::vector<int> TakeMouseCursorRequests();

}  // namespace platform
