#pragma once
// Checks of compressed pixel data against the picture its header claims,
// made before any decoder runs. DCMTK sizes its buffers for the whole
// picture from Rows, Columns and Number of Frames alone, and its RLE decoder
// trusts the segment offsets of each frame's header: a small file could make
// it reserve gigabytes or read far outside a fragment.
#include <cstdint>

#include "foundation/text/String.h"

class DcmPixelData;

// What the header of the data set says the picture is.
struct ClaimedPicture {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t samples = 1;
    std::uint64_t bitsAllocated = 0;
    std::uint64_t frames = 1;
};

// The largest decoded picture (all frames, stored bytes) a compressed file
// may claim: 1 GiB, a thousand-slice CT of 512 x 512 at 16 bits with room to
// spare. DCMTK holds about three times as much while it decodes.
std::uint64_t MaxDecodedPictureBytes();
// A lower limit for a process that must stay small (the fuzz target).
void SetMaxDecodedPictureBytes(std::uint64_t bytes);

// Why the encapsulated pixel data cannot hold the claimed picture; empty
// when the decoders may run. Reads each fragment's head only, so values
// still on disk stay there.
String EncapsulatedPixelDataFault(DcmPixelData& pixels, const ClaimedPicture& claim);
