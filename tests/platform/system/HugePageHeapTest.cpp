// The wish for a large-page heap added to the C library's tunables, unless
// whoever started the process said something about it already.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/HugePageHeap.h"

namespace {

struct TunablesCase {
    std::string given;
    std::optional<std::string> restartWith;
};

TEST(HugePageHeap, TheWishIsAddedAfterOtherTunablesAndNeverOverAnEarlierOne) {
    const TunablesCase cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.perturb=0", "glibc.malloc.perturb=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.perturb=0:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const TunablesCase& tunables : cases)
        EXPECT_EQ(platform::TunablesWithHugePageHeap(tunables.given), tunables.restartWith) << tunables.given;
}

}  // namespace
