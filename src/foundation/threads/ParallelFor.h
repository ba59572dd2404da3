#pragma once
// Runs independent pieces of one job (the slices of a volume, the files of a
// folder) on several threads at once and returns when all are done. Each
// index runs exactly once; which thread runs it, and in what order, is open,
// so a body writes only what belongs to its index and reads what no other
// index writes.
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

// The number of threads ParallelFor uses for a job of `count` pieces: one
// per processor, never more than the pieces, at least one.
std::size_t ParallelThreadCount(std::size_t count);

// Starts up to `wanted` threads running `work`. A thread the system cannot
// start ends the starting: its share is left to the threads that did start
// and to the caller. The caller joins the threads returned.
std::vector<std::thread> StartHelperThreads(std::size_t wanted, const std::function<void()>& work);

// Calls body(i) for every i below `count`, on the calling thread and up to
// ParallelThreadCount(count) - 1 helpers. The first exception a body throws is
// rethrown on the calling thread once every thread has stopped; indices not
// yet started when it was thrown are skipped. A helper that cannot be
// started leaves its share to the threads that did start.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);
