#pragma once
// What the menu's presenter and recorder actions do to the desktop forms.
// The forms live in areas the VR scene does not reach: the program fills
// these hooks where it makes the presentation and recorder forms, and an
// empty hook (no form) makes its action do nothing.
//
// Threads: the actions run on the VR input thread; filling and reading the
// hooks take a lock, and a hook runs on a copy taken out of it.
#include <functional>

struct VRFormActions {
    std::function<void()> presenterCreate;
    std::function<void()> presenterNext;
    std::function<void()> presenterPrevious;
    // Selects "VR View" among the recorder's views without announcing it,
    // takes that view, then starts recording.
    std::function<void()> recorderStart;
    std::function<void()> recorderPause;
    std::function<void()> recorderStop;
};

// Replaces the presenter hooks, keeping the recorder's, and the other way
// round: the two forms are made at different times.
void SetVRPresenterActions(std::function<void()> create, std::function<void()> next,
                           std::function<void()> previous);
void SetVRRecorderActions(std::function<void()> start, std::function<void()> pause, std::function<void()> stop);
// All hooks emptied.
void ClearVRFormActions();
// A copy of the hooks as they are now.
VRFormActions GetVRFormActions();
