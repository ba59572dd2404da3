#include "gl/drawing/TiffWriter.h"

#include <tiffio.h>

#include <mutex>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

namespace {

// libtiff keeps one handler for the process; setting it once keeps two
// screenshots written at the same time from racing on it.
void InstallErrorHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] { TIFFSetErrorHandler(TiffErrorHandler); });
}

}  // namespace

void TiffErrorHandler(const char*, const char* format, va_list) {
    Log(String("MAJOR TIFF ERROR: ") + String(format ? format : ""));
}

bool SaveTiffRGB(const String& path, const std::uint8_t* pixels, int width, int height) {
    TIFF* file = TIFFOpen(ToNativePath(path).c_str(), "w");
    if (!file) return false;

    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(file, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    // Stated rather than left to the default, so readers see the one strip.
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    InstallErrorHandler();

    // All rows are strip 0.
    const tmsize_t size = tmsize_t(width) * tmsize_t(height) * 3;
    const tmsize_t written = TIFFWriteEncodedStrip(file, 0, const_cast<std::uint8_t*>(pixels), size);
    TIFFClose(file);
    return written != -1;
}
