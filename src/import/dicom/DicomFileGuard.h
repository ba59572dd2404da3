#pragma once
// The checks of a DICOM file's element headers before DCMTK parses it. The
// parser descends one call per sequence and item, so a file of a few
// megabytes of nested empty sequences would exhaust the reading thread's
// stack; and it reserves each value's declared length before reading it,
// which it measures against the file's size, except in a deflated data set.
#include <string>

// Why the file at `nativePath` must not be parsed; empty when it may be.
// - Nesting deeper than MaximumSequenceNesting, found from the element
//   headers alone: a file with a meta header is scanned from the end of its
//   meta group in the encoding its transfer syntax names; a bare data set in
//   both little-endian encodings, since the parser guesses between them.
// - In a deflated data set, read through DCMTK's own inflation, also a value
//   whose declared length runs past the end of what the data set inflates to.
// Anything whose headers stop making sense is left to the parser, which
// refuses it: the answer is empty there.
std::string DicomFileRefusal(const std::string& nativePath);

// Whether the file at `nativePath` may be a DICOM file at all, from its first
// 132 bytes: "DICM" after the 128-byte preamble, or a bare data set whose
// first element lies in one of the groups a data set opens with (command,
// meta, directory or identifying group, in either byte order). Folders of
// scans hold XML documents and pictures beside their images; handed to
// DCMTK, each would only fill the log with its complaints.
bool LooksLikeDicomFile(const std::string& nativePath);
