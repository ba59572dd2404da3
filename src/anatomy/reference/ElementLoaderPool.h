#pragma once
// The threads the element loader runs its jobs on, made for one call and
// ended before the call returns. Half the logical processors, and never
// none: on a single processor half rounds down to no thread, and jobs
// posted to an empty pool would never run while the loader waited for them.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/text/String.h"

namespace boost::asio {
class thread_pool;
}

// max(1, processors / 2).
std::size_t ElementLoaderThreadCount();
// Tests pretend to run on a machine of that many logical processors; empty
// asks the system again.
void SetElementLoaderProcessorCount(std::optional<unsigned> processors);

class ElementLoaderPool {
public:
    explicit ElementLoaderPool(std::size_t threads = ElementLoaderThreadCount());
    // Waits for every posted job: no job outlives its pool.
    ~ElementLoaderPool();
    ElementLoaderPool(const ElementLoaderPool&) = delete;
    ElementLoaderPool& operator=(const ElementLoaderPool&) = delete;

    // Runs the job on a pool thread. An exception it throws is stopped
    // there and logged as "Crashed: " + name; the other jobs go on.
    void Post(const String& name, std::function<void()> job);
    // Waits until every job posted so far has run. Nothing may be posted
    // afterwards.
    void Join();

    std::size_t GetThreadCount() const { return threadCount; }

private:
    std::size_t threadCount;
    std::unique_ptr<boost::asio::thread_pool> pool;
};
