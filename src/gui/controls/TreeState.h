#pragma once
// The state the whole control tree shares. The tree is drawn on the main
// thread and receives mouse events on the mouse input thread, so everything
// here is safe to use from both.
//
// Lock order, outermost first: DrawLock, DocumentLock, ChildListLock. Never
// take DrawLock while holding ChildListLock, and never post to the render
// task queue while holding either: the queue's drain holds the queue's lock
// and its tasks take DrawLock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/threads/HandOffRecursiveMutex.h"
#include "gl/window/MouseEventArgs.h"

class Control;

// Guards every child list of every control. Held only to copy, insert,
// remove or sort (z order changes too); readers walk a copy. Re-entrant.
extern std::recursive_mutex ChildListLock;
// Held while a control draws its children and while a layout re-places
// its children. Re-entrant. It hands itself over, so
// a click that waits for it waits for at most the draw in progress, not for
// the next frames the main thread starts at once.
extern HandOffRecursiveMutex DrawLock;
// Guards the document copy that threads other than the main thread use.
extern std::recursive_mutex DocumentLock;

// The GUI's alpha: every fill, line and texture of the toolkit is drawn
// with it. 255 at start; the command line may lower it.
extern std::atomic<std::uint8_t> GuiOpacity;

// The root of the tree as the window procedure, the mouse input thread and
// off-thread handlers reach it: read under DocumentLock, empty until
// start-up sets it.
std::shared_ptr<Control> GetLockedDocument();
void SetLockedDocument(std::shared_ptr<Control> document);

// The control under the mouse and the keyboard-focus control. Neither keeps
// its control alive; a reader sees either the old or the new one, and an
// expired one reads as empty.
std::shared_ptr<Control> GetMouseOverControl();
void SetMouseOverControl(const std::shared_ptr<Control>& control);
std::shared_ptr<Control> GetFocusControl();
void SetFocusControl(const std::shared_ptr<Control>& control);

// When MouseOverControl last changed, on the program's clock (ms).
double GetHoverStartTime();
void SetHoverStartTime(double milliseconds);

// The last event the root received, in GUI units: written on the mouse
// input thread, read while drawing. A reader gets one whole event.
MouseEventArgs GetCurrentMouseEvent();
void SetCurrentMouseEvent(const MouseEventArgs& event);
