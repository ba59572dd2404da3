#pragma once
// The nesting check of a DICOM file before DCMTK parses it: the parser
// descends one call per sequence and item, so a file of a few megabytes of
// nested empty sequences would exhaust the reading thread's stack.
#include <string>

// Whether the file at `nativePath` nests its sequences no deeper than
// MaximumSequenceNesting, found from its element headers alone. A file with
// a meta header is scanned from the end of its meta group in the encoding
// its transfer syntax names; a bare data set in both little-endian
// encodings, since the parser guesses between them. A deflated data set,
// and anything whose headers stop making sense, is left to the parser: the
// answer is true there.
bool DicomFileNestingWithin(const std::string& nativePath);
