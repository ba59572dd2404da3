#pragma once
// Lifts the process's limit on open files from its soft value to the hard
// one the system allows. A decoded DICOM picture whose pixel data stays in
// its file keeps that file open for as long as it lives (the decoder reads
// frames through a cached stream), so a series of a thousand images would
// otherwise exhaust the usual soft limit of 1,024 and every later file open,
// of any kind, would fail.
//
// Returns the limit now in force.
#include <cstdint>

namespace platform {
std::uint64_t RaiseOpenFileLimit();
}
