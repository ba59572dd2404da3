#pragma once
// What every thread the program starts does before its own work. Start-up
// sets the hook once: the crash handler's gives each thread an alternate
// signal stack, so that a stack overflow on any thread is dumped too.
// Threads started before it is set, and threads of libraries, run nothing.
//
// Every place that starts a thread of ours starts it with StartThread.
#include <functional>
#include <thread>
#include <tuple>
#include <utility>

using ThreadStartHook = void (*)();

// Replaces the hook; null for none. Threads already running keep what they
// did at their start.
void SetThreadStartHook(ThreadStartHook hook);

// Runs the hook, if any, on the calling thread.
void RunThreadStartHook();

// A std::thread that runs the start hook and then function(arguments...).
template <class Function, class... Arguments>
std::thread StartThread(Function&& function, Arguments&&... arguments) {
    return std::thread(
        [function = std::forward<Function>(function),
         arguments = std::make_tuple(std::forward<Arguments>(arguments)...)]() mutable {
            RunThreadStartHook();
            std::apply(std::move(function), std::move(arguments));
        });
}
