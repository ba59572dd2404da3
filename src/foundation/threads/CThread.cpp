#include "foundation/threads/CThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/process/ThreadId.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/ThreadStart.h"

struct CThread::Shared {
    std::mutex lock;
    std::condition_variable changed;
    // Null once the object has let go of the thread.
    CThread* owner = nullptr;
    bool started = false;
    bool ended = false;
    std::uint32_t threadId = 0;
    std::uint32_t exitCode = kStillActive;
};

CThread::CThread() = default;

CThread::~CThread() { StopAndWait(); }

void CThread::StopAndWait() {
    if (stopOnDestroy_ && (shared_ || !letGo_.empty())) stopRequested_ = true;
    LetGo();
    for (LetGoBody& body : letGo_) body.thread.join();
    letGo_.clear();
    running_ = false;
}

void CThread::Entry(std::shared_ptr<Shared> shared, std::uint64_t parameter) {
    CThread* owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        owner = shared->owner;
        owner->running_ = true;
        shared->threadId = CurrentThreadId();
        shared->started = true;
    }
    shared->changed.notify_all();
    const std::uint32_t result = owner->Run(parameter);
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        if (shared->owner) shared->owner->running_ = false;
        shared->exitCode = result;
        shared->ended = true;
    }
    shared->changed.notify_all();
    // A service ending (an update finished, a client gone) may change what
    // a form shows.
    FrameDemand::Request();
}

int CThread::Start(std::uint64_t parameter) {
    parameter_ = parameter;
    LetGo();
    stopRequested_ = false;
    exitCode_ = 0xFFFFFFFF;
    auto shared = std::make_shared<Shared>();
    shared->owner = this;
    try {
        thread_ = StartThread(Entry, shared, parameter_);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    shared_ = std::move(shared);
    // The id is known once the thread runs; wait for it, so that it is
    // filled when Start returns, as it would be by the thread's creation.
    std::unique_lock<std::mutex> guard(shared_->lock);
    shared_->changed.wait(guard, [this] { return shared_->started; });
    threadId_ = shared_->threadId;
    return 0;
}

void CThread::LetGo() {
    if (!shared_) return;
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->owner = nullptr;
        running_ = false;
        ended = shared_->ended;
    }
    JoinEndedBodies();
    // A thread whose body has returned is only finishing: join it now. One
    // still running is kept, to be joined once it has returned.
    if (ended) {
        thread_.join();
        shared_.reset();
    } else {
        letGo_.push_back({std::move(thread_), std::move(shared_)});
    }
}

void CThread::JoinEndedBodies() {
    std::erase_if(letGo_, [](LetGoBody& body) {
        {
            std::lock_guard<std::mutex> guard(body.shared->lock);
            if (!body.shared->ended) return false;
        }
        body.thread.join();
        return true;
    });
}

std::uint32_t CThread::Stop(bool terminate) {
    if (shared_) {
        // Killing a thread would leave whatever it holds (locks, heap) in an
        // unknown state; the body is asked to end instead.
        if (GetExitCode() == kStillActive && terminate) stopRequested_ = true;
        LetGo();
    }
    running_ = false;
    return exitCode_;
}

std::uint32_t CThread::Wait(std::uint32_t milliseconds) {
    if (!shared_) return kWaitFailed;
    std::unique_lock<std::mutex> guard(shared_->lock);
    const auto ended = [this] { return shared_->ended; };
    if (milliseconds == kInfinite) {
        shared_->changed.wait(guard, ended);
        return kWaitEnded;
    }
    return shared_->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ended)
               ? kWaitEnded
               : kWaitTimeout;
}

std::uint32_t CThread::GetExitCode() {
    if (shared_) {
        std::lock_guard<std::mutex> guard(shared_->lock);
        exitCode_ = shared_->exitCode;
    }
    return exitCode_;
}
