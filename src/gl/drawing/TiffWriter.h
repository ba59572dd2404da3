#pragma once
// Screenshots as JPEG-compressed RGB TIFF files, written with libtiff.
#include <cstdarg>
#include <cstdint>

#include "foundation/text/String.h"

// Writes width x height pixels of three bytes (red, green, blue), rows top
// first without padding, as one JPEG-compressed strip. False when the file
// cannot be opened (the pixels are then not read) or the strip write fails;
// a partly written file is left as it is.
bool SaveTiffRGB(const String& path, const std::uint8_t* pixels, int width, int height);

// libtiff's error handler once the first screenshot has been written:
// "MAJOR TIFF ERROR: " and the format text as libtiff passes it, its
// arguments not substituted.
void TiffErrorHandler(const char* module, const char* format, va_list arguments);
