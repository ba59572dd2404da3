#pragma once
// Around a library's own start-up whose state the library keeps for the
// rest of the process (fontconfig's configuration, SDL's D-Bus connection):
// what the calling thread allocates meanwhile is not counted as leaked by
// the AddressSanitizer build's leak check. Only the start-up call goes
// inside, so a leak of ours made through the library afterwards (a font set
// never destroyed) is still reported; the leak check cannot name these
// start-ups itself, since it records an allocation's stack only as far as
// the library's frames without frame pointers let it unwind.
// Elsewhere it does nothing.
class LibraryStartupAllocations {
public:
    LibraryStartupAllocations();
    ~LibraryStartupAllocations();
    LibraryStartupAllocations(const LibraryStartupAllocations&) = delete;
    LibraryStartupAllocations& operator=(const LibraryStartupAllocations&) = delete;
};
