/*
 * Counts steps against a total: changes to the count run under the lock, while reads and the
 * total's store use the atomics alone.
 */
#include "gui/widgets/ProgressIndicator.h"

ProgressIndicator::~ProgressIndicator() = default;

void ProgressIndicator::SetTotal(std::int32_t total) { total_ = total; }

std::int32_t ProgressIndicator::GetTotal() { return total_; }

void ProgressIndicator::Reset() {
    std::lock_guard lock(lock_);
    count_ = 0;
}

void ProgressIndicator::Increment() {
    std::lock_guard lock(lock_);
    ++count_;
}

std::int32_t ProgressIndicator::GetCount() { return count_; }
