#include "anatomy/reference/ElementLoaderPool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <vtkObjectFactory.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "foundation/logging/Log.h"

namespace {

// 0: ask the system.
std::atomic<unsigned> pretendedProcessors{0};

}  // namespace

std::size_t ElementLoaderThreadCount() {
    unsigned processors = pretendedProcessors.load();
    if (processors == 0) processors = std::thread::hardware_concurrency();
    return std::max<std::size_t>(1, processors / 2);
}

void SetElementLoaderProcessorCount(std::optional<unsigned> processors) {
    pretendedProcessors = processors.value_or(0);
}

ElementLoaderPool::ElementLoaderPool(std::size_t threads) : threadCount(std::max<std::size_t>(1, threads)) {
    // VTK makes its list of object factories at the first object's creation,
    // without a lock: jobs making their first VTK objects on several threads
    // at once would each make a list, and all but one would leak. Made here,
    // before any job runs.
    vtkObjectFactory::GetRegisteredFactories();
    pool = std::make_unique<boost::asio::thread_pool>(threadCount);
}

ElementLoaderPool::~ElementLoaderPool() { Join(); }

void ElementLoaderPool::Post(const String& name, std::function<void()> job) {
    boost::asio::post(*pool, [name, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& error) {
            Log(String("Crashed: ") + name + " " + error.what());
        } catch (...) {
            Log(String("Crashed: ") + name);
        }
    });
}

void ElementLoaderPool::Join() { pool->join(); }
