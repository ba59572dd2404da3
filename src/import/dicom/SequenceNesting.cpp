/*
 * Walks the element headers of a data set in stream order, skipping values, to find sequences
 * nested too deep. The scan keeps the open sequences, items and pixel fragments on a stack of its
 * own, and the innermost one decides how the next header is read and which delimiters are allowed.
 * The reader counts the bytes passed, and defined lengths end by that count. Headers that make no
 * sense, and the plain end of the stream, both end the scan as sound. The two entry points share
 * the scan and differ in how values are passed over.
 */
#include "import/dicom/SequenceNesting.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>

#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t UndefinedLength = 0xFFFFFFFFu;
constexpr std::uint16_t ItemGroup = 0xFFFE;
constexpr std::uint16_t Item = 0xE000;
constexpr std::uint16_t ItemDelimitation = 0xE00D;
constexpr std::uint16_t SequenceDelimitation = 0xE0DD;

enum class Kind { Sequence, Item, Fragments };

// A sequence, item or run of pixel fragments whose end has not been reached yet.
struct Container {
    Kind kind;
    // Stream offset where a defined length ends; UndefinedEnd otherwise.
    std::uint64_t end;
    // How the elements inside are encoded: the items of an undefined-length
    // UN element are implicit VR little endian, as DCMTK reads them.
    DataSetEncoding encoding;
};
constexpr std::uint64_t UndefinedEnd = ~std::uint64_t(0);

class HeaderReader {
public:
    // `readPastValues`: values are read and dropped rather than sought over,
    // so that one running past the end is seen.
    HeaderReader(std::istream& in, bool readPastValues) : in_(in), readPastValues_(readPastValues) {}

    // A short read fails and leaves the position as it was, so the position counts only bytes
    // fully passed.
    bool Read(char* bytes, std::size_t count) {
        in_.read(bytes, std::streamsize(count));
        if (std::size_t(in_.gcount()) != count) return false;
        position_ += count;
        return true;
    }
    // `count` may be at most 4, the size of the buffer. The bytes 08 00 give 0x0008 in little
    // endian and 0x0800 in big endian.
    bool Number(std::uint32_t& value, std::size_t count, bool bigEndian) {
        unsigned char bytes[4] = {};
        if (!Read(reinterpret_cast<char*>(bytes), count)) return false;
        value = 0;
        for (std::size_t index = 0; index < count; ++index) {
            const std::size_t shift = 8 * (bigEndian ? count - 1 - index : index);
            value |= std::uint32_t(bytes[index]) << shift;
        }
        return true;
    }
    bool Skip(std::uint32_t count) {
        if (readPastValues_) {
            in_.ignore(std::streamsize(count));
            if (std::uint64_t(in_.gcount()) != count) return false;
        } else {
            // A file stream can be sought past its end without failing, so a value cut short here
            // shows only when the next header cannot be read.
            in_.seekg(std::streamoff(count), std::ios::cur);
            if (!in_) return false;
        }
        position_ += count;
        return true;
    }
    // Counted from where the scan began, not from the start of the stream.
    std::uint64_t Position() const { return position_; }

private:
    std::istream& in_;
    bool readPastValues_;
    std::uint64_t position_ = 0;
};

}  // namespace

bool HasLongLength(std::string_view vr) {
    if (vr.size() != 2) return false;
    for (std::string_view shortVr : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO",
                                     "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"})
        if (vr == shortVr) return false;
    // These lower-case names need their own list, because the test for capitals below would turn
    // them down.
    for (std::string_view internalLongVr : {"lt", "na", "ox", "pi", "px"})
        if (vr == internalLongVr) return true;
    const auto capital = [](char letter) { return letter >= 'A' && letter <= 'Z'; };
    return capital(vr[0]) && capital(vr[1]);
}

namespace {

// The scan of both entry points; a value running past the end counts only
// when values are read past.
DataSetShape Scan(std::istream& in, DataSetEncoding encoding, int maximumNesting, bool readPastValues) {
    // The parser gives the verdict on malformed headers, so the scan reports them as sound.
    constexpr DataSetShape LeftToParser = DataSetShape::Sound;
    const DataSetShape pastEnd = readPastValues ? DataSetShape::ValueBeyondEnd : LeftToParser;
    HeaderReader reader(in, readPastValues);
    // Open containers live on the heap, so deep nesting does not deepen the call stack of the scan
    // itself.
    std::vector<Container> open;
    int sequences = 0;
    const auto close = [&] {
        if (open.back().kind != Kind::Item) --sequences;
        open.pop_back();
    };
    while (true) {
        // Several containers can end at the same byte. An explicit sequence header of 12 bytes at
        // offset 0 with length 8 ends at 20; the empty item in it, a header of 8 bytes, ends at 20
        // too, and both close before the next header is read.
        while (!open.empty() && open.back().end != UndefinedEnd && reader.Position() >= open.back().end) {
            // Something inside ran over the end its container declared.
            if (reader.Position() > open.back().end) return LeftToParser;
            close();
        }
        const DataSetEncoding here = open.empty() ? encoding : open.back().encoding;
        std::uint32_t group = 0;
        std::uint32_t element = 0;
        // A data set has no end mark, so running out of bytes here is also how a good one
        // finishes.
        if (!reader.Number(group, 2, here.bigEndian) || !reader.Number(element, 2, here.bigEndian)) return LeftToParser;
        std::uint32_t length = 0;
        if (group == ItemGroup) {
            // Item and delimiter headers carry no value representation, even in explicit encoding;
            // the 32-bit length follows the tag directly.
            if (!reader.Number(length, 4, here.bigEndian)) return LeftToParser;
            // An item or delimiter outside any sequence makes no sense.
            if (open.empty()) return LeftToParser;
            const Kind inside = open.back().kind;
            if (element == Item && inside == Kind::Fragments) {
                if (length == UndefinedLength) return LeftToParser;
                // A fragment holds raw bytes, not elements, so it is passed over instead of
                // opened.
                if (!reader.Skip(length)) return pastEnd;
            } else if (element == Item && inside == Kind::Sequence) {
                // The sum is taken in 64 bits, so a large declared length cannot wrap round to an
                // earlier offset.
                const std::uint64_t end = length == UndefinedLength ? UndefinedEnd : reader.Position() + length;
                open.push_back({Kind::Item, end, here});
            } else if (element == ItemDelimitation && inside == Kind::Item && open.back().end == UndefinedEnd) {
                close();
            } else if (element == SequenceDelimitation && inside != Kind::Item && open.back().end == UndefinedEnd) {
                close();
            } else {
                return LeftToParser;
            }
            continue;
        }
        bool sequence = false;
        bool unknown = false;
        if (here.explicitVr) {
            char vr[2];
            if (!reader.Read(vr, 2)) return LeftToParser;
            const std::string_view text(vr, 2);
            if (HasLongLength(text)) {
                // Failing here means the header itself is cut short, which is left to the parser
                // and not reported as a value beyond the end.
                if (!reader.Skip(2) || !reader.Number(length, 4, here.bigEndian)) return LeftToParser;
            } else if (!reader.Number(length, 2, here.bigEndian)) {
                return LeftToParser;
            }
            sequence = text == "SQ";
            unknown = text == "UN";
        } else {
            if (!reader.Number(length, 4, here.bigEndian)) return LeftToParser;
            // Implicit encoding does not state the representation, so DCMTK's dictionary supplies
            // it from the tag.
            const DcmTag tag{DcmTagKey(Uint16(group), Uint16(element))};
            sequence = tag.getEVR() == EVR_SQ;
            // Whatever the dictionary does not call a sequence may still be opened as one below,
            // if its length is undefined.
            unknown = !sequence;
        }
        if (length == UndefinedLength) {
            // Undefined length: a sequence, encapsulated pixel data, or an
            // element of unknown representation DCMTK reads as a sequence.
            if (group == 0x7FE0 && !sequence) {
                // Tested before the unknown case, since in implicit encoding pixel data counts as
                // unknown and would otherwise be opened as a sequence.
                open.push_back({Kind::Fragments, UndefinedEnd, here});
            } else if (sequence || unknown) {
                const DataSetEncoding inner = sequence ? here : DataSetEncoding{false, false};
                open.push_back({Kind::Sequence, UndefinedEnd, inner});
                ++sequences;
            } else {
                return LeftToParser;
            }
        } else if (sequence) {
            // A sequence of known length is entered, not skipped, because deeper ones may lie
            // inside it.
            open.push_back({Kind::Sequence, reader.Position() + length, here});
            ++sequences;
        } else if (!reader.Skip(length)) {
            return pastEnd;
        }
        if (sequences > maximumNesting) return DataSetShape::NestedTooDeep;
    }
}

}  // namespace

bool SequenceNestingWithin(std::istream& in, DataSetEncoding encoding, int maximumNesting) {
    return Scan(in, encoding, maximumNesting, false) != DataSetShape::NestedTooDeep;
}

DataSetShape ScanDataSetHeaders(std::istream& in, DataSetEncoding encoding, int maximumNesting) {
    return Scan(in, encoding, maximumNesting, true);
}
