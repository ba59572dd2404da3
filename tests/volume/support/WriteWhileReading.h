#pragma once
// Runs a writer on a thread of its own while the calling thread reads, so
// the two touch the shared state at the same time: a ThreadSanitizer build
// reports any access that is not ordered, and any build lets the reader
// check that it only ever sees whole values. The reader runs at least once
// and keeps running until the writer has done all its rounds.
#include <atomic>
#include <thread>

namespace testsupport {

template <class Writer, class Reader>
void WriteWhileReading(int rounds, Writer write, Reader read) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        started = true;
        for (int round = 0; round < rounds; ++round) write(round);
        finished = true;
    });
    while (!started) std::this_thread::yield();
    do {
        read();
    } while (!finished);
    writer.join();
}

}  // namespace testsupport
