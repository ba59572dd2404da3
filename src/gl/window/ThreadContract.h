#pragma once
// Checks of the thread rules that headers state in words: "main thread" (the
// thread that runs main and holds the render context for the whole run) and
// "needs a current context". Breaking either is a programming error that
// shows up far from its cause (a silent race, GL calls that do nothing or
// corrupt another thread's context), so debug builds stop the program at the
// call with the function's name. Release builds compile the checks away.

namespace GL {

// Whether the caller runs on the main thread: the one that ran the program's
// static initialisation, which is the one that runs main.
bool IsMainThread();

// Print "Thread contract broken: <function> must run on the main thread"
// (respectively "... needs a current OpenGL context") to standard error and
// abort when the calling thread breaks the rule; otherwise do nothing. Used
// through the macros below, which keep them out of release builds.
void RequireMainThread(const char* function);
void RequireCurrentContext(const char* function);

}  // namespace GL

#ifdef NDEBUG
#define CHECK_MAIN_THREAD() static_cast<void>(0)
#define CHECK_CURRENT_CONTEXT() static_cast<void>(0)
#else
#define CHECK_MAIN_THREAD() ::GL::RequireMainThread(__func__)
#define CHECK_CURRENT_CONTEXT() ::GL::RequireCurrentContext(__func__)
#endif
