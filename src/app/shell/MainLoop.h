#pragma once
// The main loop on the main thread, which holds the render context: each
// pass dispatches at most 25 window messages and the timers that came due,
// keeps the window's minimum size, shows the mouse cursor last asked for
// when it changed, lets the VR runtime render the headset's eyes, and
// renders one desktop frame and hands it to the recorder when anything may
// have changed the picture (IdleFrames.h); a pass that nothing asked a frame
// of waits for the window's next event, one display period at most, and the
// window keeps its picture. Nothing is drawn before the document exists.

// The loop: passes while AppRunning is set.
void RunMainLoop();
// Runs at most `passes` passes of the loop, fewer when AppRunning is cleared
// meanwhile; returns the number run. For tests and tools that drive the loop.
int RunFrames(int passes);

// One pass of dispatch and rendering (or of waiting); always true.
bool PumpMessages();
// The messages one pass dispatches at most; the rest wait for the next pass,
// so the frames go on under a flood of messages.
constexpr int kMessagesPerPass = 25;

// One desktop frame of the document.
void RenderFrame();
// The two eye passes of passive stereo, each in its viewport cell.
void RenderPassiveStereo();

// The uniform scale every frame starts the draw settings with.
constexpr float kViewScale = 0.0015f;
