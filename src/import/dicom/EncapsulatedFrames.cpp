#include "import/dicom/EncapsulatedFrames.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "foundation/codec/ByteOrder.h"

namespace {

std::atomic<std::uint64_t> maxDecodedPictureBytes{std::uint64_t(1) << 30};

// RLE's best case: a replicate run of two bytes gives 128 bytes.
constexpr std::uint64_t RleBytesPerInputByte = 64;
// How far into a fragment a JPEG frame header is looked for.
constexpr std::uint32_t JpegHeadBytes = 64 * 1024;



// The first `count` bytes of a fragment, read without loading the rest.
bool ReadHead(DcmPixelItem& fragment, std::uint32_t count, std::vector<std::uint8_t>& head) {
    head.resize(count);
    return count == 0 || fragment.getPartialValue(head.data(), 0, count).good();
}

// The fragments that hold frames: every item after the offset table.
std::vector<DcmPixelItem*> Fragments(DcmPixelSequence& sequence) {
    std::vector<DcmPixelItem*> fragments;
    const unsigned long count = sequence.card();
    for (unsigned long index = 1; index < count; ++index) {
        DcmPixelItem* item = nullptr;
        if (sequence.getItem(item, index).good() && item) fragments.push_back(item);
    }
    return fragments;
}

// An RLE frame is one fragment: a header of 16 little-endian words (the
// segment count, then each segment's offset) and the segments, one per byte
// of each sample, in order. Every segment must lie inside the fragment and
// be long enough to unfold into a whole stripe.
String RleFrameFault(DcmPixelItem& fragment, const ClaimedPicture& claim) {
    const std::uint64_t length = fragment.getLength();
    std::vector<std::uint8_t> head;
    if (length < 64 || !ReadHead(fragment, 64, head)) return "RLE fragment without header";
    const std::uint64_t expected = claim.samples * ((claim.bitsAllocated + 7) / 8);
    const std::uint32_t segments = LittleEndian32(head.data());
    if (segments == 0 || segments > 15 || segments != expected) return "RLE segment count differs from the picture";
    const std::uint64_t stripe = claim.rows * claim.columns;
    for (std::uint32_t segment = 0; segment < segments; ++segment) {
        const std::uint64_t start = LittleEndian32(head.data() + 4 * (segment + 1));
        const std::uint64_t end = segment + 1 < segments ? LittleEndian32(head.data() + 4 * (segment + 2)) : length;
        if (start < 64 || start >= end || end > length) return "RLE segment outside its fragment";
        if ((end - start) * RleBytesPerInputByte < stripe) return "RLE segment too short for the picture";
    }
    return {};
}

String RleFault(const std::vector<DcmPixelItem*>& fragments, const ClaimedPicture& claim) {
    if (fragments.size() != claim.frames) return "RLE fragment count differs from the frame count";
    for (DcmPixelItem* fragment : fragments)
        if (String why = RleFrameFault(*fragment, claim); !why.empty()) return why;
    return {};
}

bool IsFrameHeaderMarker(std::uint8_t marker) {
    // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC); SOF55 of JPEG-LS.
    return (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
           marker == 0xF7;
}

// The size a JPEG or JPEG-LS frame header gives (columns, rows), found by
// walking the marker segments before the first scan; {0, 0} without one.
std::array<std::uint32_t, 2> JpegFrameSize(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return {0, 0};
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return {0, 0};
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {0, 0};
        const std::uint32_t length = BigEndian16(&bytes[at + 2]);
        if (length < 2) return {0, 0};
        if (IsFrameHeaderMarker(marker)) {
            if (at + 9 > bytes.size() || length < 7) return {0, 0};
            return {BigEndian16(&bytes[at + 7]), BigEndian16(&bytes[at + 5])};
        }
        at += 2 + length;
    }
    return {0, 0};
}

// Every frame needs at least one fragment; the first fragment of frame 0
// (and of every frame when each has one) must open with a frame header of
// the claimed size.
String JpegFault(const std::vector<DcmPixelItem*>& fragments, const ClaimedPicture& claim) {
    const bool oneEach = fragments.size() == claim.frames;
    const std::size_t checked = oneEach ? fragments.size() : 1;
    std::vector<std::uint8_t> head;
    for (std::size_t index = 0; index < checked; ++index) {
        DcmPixelItem& fragment = *fragments[index];
        const std::uint32_t count = std::min<std::uint32_t>(fragment.getLength(), JpegHeadBytes);
        if (!ReadHead(fragment, count, head)) return "JPEG fragment unreadable";
        const auto [columns, rows] = JpegFrameSize(head);
        if (columns != claim.columns || rows != claim.rows) return "JPEG frame size differs from the picture";
    }
    return {};
}

bool IsJpegFamily(E_TransferSyntax syntax) {
    return (syntax >= EXS_JPEGProcess1 && syntax <= EXS_JPEGProcess14SV1) || syntax == EXS_JPEGLSLossless ||
           syntax == EXS_JPEGLSLossy;
}

}  // namespace

std::uint64_t MaxDecodedPictureBytes() { return maxDecodedPictureBytes.load(); }

void SetMaxDecodedPictureBytes(std::uint64_t bytes) { maxDecodedPictureBytes = bytes; }

String EncapsulatedPixelDataFault(DcmPixelData& pixels, const ClaimedPicture& claim) {
    if (claim.rows == 0 || claim.columns == 0 || claim.samples == 0 || claim.bitsAllocated == 0)
        return "no picture size";
    // Rows and Columns are 16-bit and samples and bits small: the product
    // stays far below 2^64 until the frames join it, checked by division.
    const std::uint64_t frameBytes =
        claim.rows * claim.columns * std::min<std::uint64_t>(claim.samples, 4) * ((claim.bitsAllocated + 7) / 8);
    const std::uint64_t limit = MaxDecodedPictureBytes();
    if (claim.samples > 4 || claim.bitsAllocated > 32 || frameBytes > limit || claim.frames > limit / frameBytes)
        return "picture larger than the decoding limit";

    // The representation read from the file, whatever was decoded since.
    E_TransferSyntax syntax = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixels.getOriginalRepresentationKey(syntax, parameter);
    DcmPixelSequence* sequence = nullptr;
    if (pixels.getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence)
        return "no compressed pixel data";
    const std::vector<DcmPixelItem*> fragments = Fragments(*sequence);
    if (fragments.size() < claim.frames) return "fewer fragments than frames";
    if (syntax == EXS_RLELossless) return RleFault(fragments, claim);
    if (IsJpegFamily(syntax)) return JpegFault(fragments, claim);
    return {};
}
