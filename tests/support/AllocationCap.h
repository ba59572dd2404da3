#pragma once
// Caps what a test may allocate, so that code sizing an allocation by a
// stored claim rather than by the data present fails the test. Only for a
// child process (testsupport::InChildProcess): the cap stays for the rest of
// the process.
//
// A plain build caps the address space a little above what is in use; an
// allocation beyond it throws std::bad_alloc, which either escapes (the
// child fails) or is caught by the code under test (which must then say so).
// Sanitizer builds reserve address space of their own and die rather than
// throw: there a malloc hook records the largest single allocation instead,
// and Exceeded() tells.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELKORA_ALLOCATION_HOOK 1
// The sanitizers' common runtime has this entry point; GCC ships no header
// that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

#include "support/AddressSpaceCap.h"

namespace testsupport {

class AllocationCap {
public:
    explicit AllocationCap(std::size_t bytes) : bytes_(bytes) {
#ifdef VELKORA_ALLOCATION_HOOK
        Largest().store(0);
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree) != 0;
        installed_ = installed;
#else
        installed_ = CapAddressSpace(bytes);
#endif
    }

    // Whether the cap could be set up at all.
    bool Installed() const { return installed_; }

    // Whether one allocation asked for more than the cap (sanitizer builds;
    // a plain build refuses such an allocation instead).
    bool Exceeded() const {
#ifdef VELKORA_ALLOCATION_HOOK
        return Largest().load() > bytes_;
#else
        return false;
#endif
    }

    // Whether a request above the cap throws std::bad_alloc here.
    static constexpr bool RefusesLargeAllocations() {
#ifdef VELKORA_ALLOCATION_HOOK
        return false;
#else
        return true;
#endif
    }

private:
#ifdef VELKORA_ALLOCATION_HOOK
    static std::atomic<std::size_t>& Largest() {
        static std::atomic<std::size_t> largest{0};
        return largest;
    }
    static void OnAllocate(const volatile void*, std::size_t size) {
        std::size_t seen = Largest().load(std::memory_order_relaxed);
        while (size > seen && !Largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void OnFree(const volatile void*) {}
#endif

    std::size_t bytes_;
    bool installed_ = false;
};

}  // namespace testsupport
