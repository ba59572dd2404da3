#pragma once
// An X server of the test process's own. The end-to-end tests type and click
// through the X server and read its screen; under the one Xvfb that CTest
// runs the suite in, every window another test opens takes the keyboard
// focus and the clicks meant for it. Each gets a server of its own instead
// (asked for through kPrivateXServerVariable): nothing another test left
// on the shared screen, nor a test run beside it by hand, reaches it.
namespace testsupport {

inline constexpr const char* kPrivateXServerVariable = "VELKORA_TEST_PRIVATE_X_SERVER";

// Starts Xvfb (1920 x 1080, 24 bits, GLX) when the variable is set and points
// DISPLAY at it, for this process and the programs it starts; does nothing
// when it is not set. The server lives as long as the process: it is told to
// end when the process does, however that ends, and not before, since
// windows closed at exit still talk to it. Ends the process with a message
// when the server cannot start: a test on the shared display would fight
// the others for the focus.
void StartPrivateXServerIfAsked();

}  // namespace testsupport
