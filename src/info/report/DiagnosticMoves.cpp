// The report form's section moves. They run on the mouse input thread,
// read the section keys of the last rebuild under the form's lock, change
// the heading table (which guards itself) and post the rebuild after the
// lock is given back.
#include <cstdint>
#include <limits>
#include <optional>

#include "info/report/DiagnosticForm.h"

namespace {

constexpr std::int64_t Gap = 10;

// The first free order value from `start` on, stepping by `step`; none when
// it would leave the 32-bit range.
std::optional<std::int32_t> FreeOrderFrom(std::int64_t start, std::int64_t step) {
    for (std::int64_t v = start;; v += step) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        if (!DiagHeader::IsOrderTaken(std::int32_t(v))) return std::int32_t(v);
    }
}

void SwapOrders(std::int32_t a, std::int32_t b) {
    const std::int32_t orderA = DiagHeader::GetOrder(a);
    const std::int32_t orderB = DiagHeader::GetOrder(b);
    DiagHeader::SetOrder(a, orderB);
    DiagHeader::SetOrder(b, orderA);
}

}  // namespace

bool DiagnosticForm::MovableKeys(std::vector<std::int32_t>& keys) {
    std::lock_guard hold(lock_);
    if (working_.size() < 2) return false;
    for (const ReportSection& section : sections_) keys.push_back(section.headingId);
    return !keys.empty();
}

void DiagnosticForm::MoveHeadingToTop(const DiagHeader& heading) {
    std::vector<std::int32_t> keys;
    if (!MovableKeys(keys)) return;
    if (keys.front() != heading.id)
        if (const auto order = FreeOrderFrom(std::int64_t(DiagHeader::GetOrder(keys.front())) - Gap, -1))
            DiagHeader::SetOrder(heading.id, *order);
    Reinitialize();
}

void DiagnosticForm::MoveHeadingToBottom(const DiagHeader& heading) {
    std::vector<std::int32_t> keys;
    if (!MovableKeys(keys)) return;
    // The last key with a heading: the keys without one (items without a
    // record, ids missing from the heading table) have no order to follow.
    std::optional<std::int32_t> last;
    for (auto key = keys.rbegin(); key != keys.rend() && !last; ++key)
        if (DiagHeader::Find(*key)) last = *key;
    if (last && *last != heading.id)
        if (const auto order = FreeOrderFrom(std::int64_t(DiagHeader::GetOrder(*last)) + Gap, +1))
            DiagHeader::SetOrder(heading.id, *order);
    Reinitialize();
}

void DiagnosticForm::MoveHeadingUp(const DiagHeader& heading) {
    std::vector<std::int32_t> keys;
    if (!MovableKeys(keys)) return;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i] == heading.id) SwapOrders(keys[i], keys[i - 1]);
    Reinitialize();
}

void DiagnosticForm::MoveHeadingDown(const DiagHeader& heading) {
    std::vector<std::int32_t> keys;
    if (!MovableKeys(keys)) return;
    for (std::size_t i = keys.size() - 1; i-- > 0;)
        if (keys[i] == heading.id) SwapOrders(keys[i], keys[i + 1]);
    Reinitialize();
}

void DiagnosticForm::OnHeadingClicked(const DiagHeader& heading) {
    MoveHeadingToBottom(heading);
    Reinitialize();
}
