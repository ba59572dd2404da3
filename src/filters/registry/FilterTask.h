#pragma once
// One filter run at a time, its progress form on screen for the whole run
// while the frames go on being drawn.
//
// A run starts on the main thread, in the filter task the form's Start
// posts. A filter whose work is CPU work (ITK, VTK, the mesh pipeline;
// FilterInterface::runsOffMainThread) runs its callback on a thread of its
// own, and the steps that need the render context or change the scene
// (reading a mask texture, adding the result, attaching a mesh) go back to
// the main thread through OnFilterMainThread. Any other filter (its kernels
// need the main context) runs on the main thread at the next frame's task
// drain, after one frame has shown its progress form. The run's end, on the
// main thread, detaches the form.
//
// Progress: the work reports fractions from 0 to 1 (ReportFilterProgress,
// driven by ITK's and VTK's progress events); the form's bar follows them
// at every frame.
//
// Threads: Start and the end of a run on the main thread; IsRunning from
// any thread. OnFilterMainThread, ReportFilterProgress and
// FilterRunAbandoned from inside a callback, on the run's thread or on
// threads its libraries start. The run's thread waits for the main thread,
// never the other way round, except in Abandon, which gives the run up
// first so that no step waits for a frame.
#include <functional>
#include <stdexcept>

#include "filters/registry/FilterInterface.h"

namespace FilterTask {

// The name of the progress form attached to the document during a run.
constexpr const char* ProgressFormName = "FilterTaskProgressBarForm";
// The caption and text shown when a run is asked for while one goes on.
constexpr const char* BusyCaption = "Filter Running";
constexpr const char* BusyMessage = "A filter is still running. Start the next one when it has finished.";

// From the start of a run until its end on the main thread.
bool IsRunning();

// On the main thread: begins the run of the filter with a copy of the
// parameters (its progress form shown with "Processing.... " + name). False,
// with nothing started, while another run goes on.
bool Start(const FilterInterface& filter, const ParameterMap& parameters);

// Asks a run on its own thread to stop (at its next progress report, or at
// its next main-thread step) and waits, up to a few seconds, for that thread
// to leave the callback. For the program's end: nothing the run adds later
// is added. Nothing without such a run.
void Abandon();

}  // namespace FilterTask

// Thrown into a run's thread when the run was given up while it waited for
// the main thread.
class FilterRunAbandonedError : public std::runtime_error {
public:
    FilterRunAbandonedError() : std::runtime_error("The filter run was given up.") {}
};

// Runs the body on the main thread and returns when it has run; an exception
// it throws is thrown here. On the main thread, and on any thread that is
// not a filter run's, it runs the body at once. Throws
// FilterRunAbandonedError when the run is given up before the body started.
void OnFilterMainThread(const std::function<void()>& body);

// The fraction, 0 to 1, of the running filter's work that is done; the bar
// never goes back within a run. Any thread; nothing outside a run.
void ReportFilterProgress(double fraction);

// Whether the running filter is to stop (the program is closing).
bool FilterRunAbandoned();

// Whether the calling thread is a filter run's own (its main-thread steps
// go through OnFilterMainThread and wait for a frame's task drain).
bool OnFilterRunThread();
