#pragma once
// How deep a data set nests its sequences, found from its element
// headers alone before DCMTK parses it. DCMTK's parser, and the data set it
// builds, descend one call per sequence and item: a few megabytes of nested
// empty sequences exhaust any thread's stack.
#include <cstdint>
#include <istream>
#include <string_view>

// Whether an explicit-VR element header with this value representation
// carries a 32-bit length after two reserved bytes, as DCMTK reads it: the
// standard's long forms, DCMTK's own internal names of long form, and any
// other two capital letters (a representation the standard may add); other
// unknown texts have a 16-bit length.
bool HasLongLength(std::string_view vr);

// The nesting no sound object comes near.
constexpr int MaximumSequenceNesting = 128;

struct DataSetEncoding {
    bool explicitVr = true;
    bool bigEndian = false;
};

// False when a sequence in the data set read from `in` (positioned at its
// first element) lies more than `maximumNesting` sequences deep. A data set
// whose headers stop making sense is left to the parser, which refuses it:
// the scan answers true there.
bool SequenceNestingWithin(std::istream& in, DataSetEncoding encoding, int maximumNesting = MaximumSequenceNesting);

enum class DataSetShape { Sound, NestedTooDeep, ValueBeyondEnd };

// The nesting scan over a stream the parser cannot measure a declared length
// against (an inflating one): values are read past rather than sought over,
// and a value or fragment whose declared length runs past the stream's end
// is ValueBeyondEnd, since DCMTK would reserve that length before finding
// the bytes missing.
DataSetShape ScanDataSetHeaders(std::istream& in, DataSetEncoding encoding,
                                int maximumNesting = MaximumSequenceNesting);
