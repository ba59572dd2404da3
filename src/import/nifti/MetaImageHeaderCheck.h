#pragma once
// Whether a file's beginning is a MetaImage header that ITK's MetaIO may be
// given. MetaIO copies each field name and value of the header into fixed
// buffers of 255 bytes without checking lengths: any file whose beginning
// is not short text lines (NRRD's binary data, a gzip file, a NIfTI header)
// overflows them. The reader order hands every volume file the NIfTI reader
// refuses to MetaIO, so this check runs first. Plain C++: no ITK here.
#include <cstddef>
#include <optional>
#include <string>

// MetaIO's field buffers hold 255 bytes with their terminating NUL.
inline constexpr std::size_t MetaImageLongestHeaderLine = 254;
// A header longer than this is not one.
inline constexpr std::size_t MetaImageLongestHeader = 64 * 1024;

// The length of the header `text` begins with, when it is header lines of
// printable text, none longer than MetaImageLongestHeaderLine, up to and
// including the line whose field is "ElementDataFile" (the last of a
// header), within MetaImageLongestHeader; none otherwise. Data kept in the
// header's own file ("LOCAL") begins right after it.
std::optional<std::size_t> SafeMetaImageHeaderLength(const char* text, std::size_t size);

// The same for the beginning of a file; none when it cannot be read.
std::optional<std::size_t> SafeMetaImageHeaderFileLength(const std::string& nativePath);
inline bool IsSafeMetaImageHeaderFile(const std::string& nativePath) {
    return SafeMetaImageHeaderFileLength(nativePath).has_value();
}
