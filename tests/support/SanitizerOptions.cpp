// Sanitizer settings of this test program (a TSan build is configured with
// -DVELKORA_TSAN=ON, an ASan + UBSan build with -DVELKORA_ASAN=ON).
//
// The thread tests run their workers in child processes that end with _Exit,
// which skips the sanitizer's report at exit: a race found there would only
// be printed, and the test would still pass. Halting at the first report ends
// such a child abnormally, so the race fails the test that found it.
//
// The tests of out-of-memory paths ask for more memory than there is and
// expect std::bad_alloc; the sanitizer's allocator must answer with null, as
// the system's does, instead of ending the process.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:allocator_may_return_null=1";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer stops at its first report anyway, and undefined behaviour
// does too (-fno-sanitize-recover); the stack shows where it happened.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

// Leaks inside third-party libraries (Mesa, X, ...) are not ours to mend;
// the one suppression file names each with its reason.
#if defined(VELKORA_LEAK_SUPPRESSIONS)
extern "C" const char* __lsan_default_options() {
    return "suppressions=" VELKORA_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
#endif
#endif
