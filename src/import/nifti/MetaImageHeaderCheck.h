#pragma once
// Whether a file's beginning is a MetaImage header that ITK's MetaIO may be
// given. MetaIO copies each field name and value of the header into fixed
// buffers of 255 bytes without checking lengths: any file whose beginning
// is not short text lines (NRRD's binary data, a gzip file, a NIfTI header)
// overflows them. The reader order hands every volume file the NIfTI reader
// refuses to MetaIO, so this check runs first. Plain C++: no ITK here.
#include <cstddef>
#include <string>

// MetaIO's field buffers hold 255 bytes with their terminating NUL.
inline constexpr std::size_t MetaImageLongestHeaderLine = 254;
// A header longer than this is not one.
inline constexpr std::size_t MetaImageLongestHeader = 64 * 1024;

// True when `text` begins with header lines of printable text, none longer
// than MetaImageLongestHeaderLine, up to and including the line whose field
// is "ElementDataFile" (the last of a header), within MetaImageLongestHeader.
bool IsSafeMetaImageHeader(const char* text, std::size_t size);

// The same for the beginning of a file; false when it cannot be read.
bool IsSafeMetaImageHeaderFile(const std::string& nativePath);
