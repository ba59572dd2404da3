/*
 * Keeps requests in a vector that only grows, with one mutex around each access to the list;
 * Enqueue hands out positions as tickets and the other methods look them up.
 */
#include "server/queue/ServerRequest.h"

bool ServerRequest::SameAs(const ServerRequest& other) const {
    return handler == other.handler && kind == other.kind && destination == other.destination && uid == other.uid &&
           text == other.text && saveAs == other.saveAs && largestFile == other.largestFile;
}

std::int32_t RequestQueue::Enqueue(std::unique_ptr<ServerRequest> request) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the last entry is compared: A, B, A gives tickets 0, 1, 2, while A, A gives 0, 0 as
    // long as the first A is unfinished.
    const bool duplicate = !requests_.empty() && !requests_.back()->finished && requests_.back()->SameAs(*request);
    if (!duplicate) requests_.push_back(std::move(request));
    return std::int32_t(requests_.size()) - 1;
}

ServerRequest* RequestQueue::At(std::int32_t index) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (index < 0 || std::size_t(index) >= requests_.size()) return nullptr;
    // Growing the vector moves the unique_ptrs, not the requests, so this pointer outlasts the
    // lock.
    return requests_[std::size_t(index)].get();
}

std::int32_t RequestQueue::Size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::int32_t(requests_.size());
}

String RequestQueue::Describe(std::int32_t index) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (index < 0 || std::size_t(index) >= requests_.size()) return {};
    const ServerRequest& request = *requests_[std::size_t(index)];
    return String::Format("\t%d) Type: %d Past: %d Current: %d Success: %d", int(index), int(request.kind),
                          int(request.finished.load()), int(request.running.load()), int(request.success.load()));
}
