#pragma once
// Producing the pieces of a job ahead on several threads while the calling
// thread takes them in order: the files of a folder parsed ahead and filed
// one after the other in listing order. Unlike ParallelFor, the taking side
// never runs on two threads at once and sees the pieces in index order, so it
// may write shared state without locks; the producing side works in a window
// of slots the caller owns, so memory stays bounded however long the job.
#include <cstddef>
#include <functional>

// Calls produce(i) and then consume(i) for every i below `count`. consume runs
// on the calling thread in index order, each after its produce has returned;
// produce runs on up to `helpers` helper threads and, when it would otherwise
// wait, on the calling thread. produce(i) starts only once consume(i - window)
// has returned, so a caller keeping `window` slots may give index i the slot
// i % window. The first exception of either is rethrown on the calling thread
// once every helper has stopped; pieces not yet started are then skipped. A
// helper that cannot be started leaves its share to the others.
//
// With ProducingAside::OnlyOnHelpers the calling thread only waits and
// consumes, unless no helper could be started: for pieces whose production
// is taken one at a time anyway, where the calling thread producing the next
// one would only hold up its taking of this one.
enum class ProducingAside { AlsoOnCaller, OnlyOnHelpers };

void ProduceAheadInOrder(std::size_t count, std::size_t window, std::size_t helpers,
                         const std::function<void(std::size_t)>& produce,
                         const std::function<void(std::size_t)>& consume,
                         ProducingAside aside = ProducingAside::AlsoOnCaller);
