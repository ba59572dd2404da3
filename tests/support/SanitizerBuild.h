#pragma once
// Whether this test program was built with a sanitizer. A sanitizer brings
// its own allocator in place of the C library's heap, and reserves address
// space of its own, so tests of the heap or of address-space limits have
// nothing of theirs to look at there.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

}  // namespace testsupport
