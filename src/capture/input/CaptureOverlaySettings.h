#pragma once
// Where the capture card's picture is drawn and the card's capture size, as
// "OverlaySettings.xml" in the working directory keeps them:
//
//   <Settings Left="0" Top="0" OutputWidth="1280" OutputHeight="720" InputWidth="1280" InputHeight="720"/>
//
// Reading and writing the text are pure, for the capture object, the tests
// and the fuzz target alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/String.h"

// A text longer than this is treated as broken: no settings file is this
// large, and a hostile one is not parsed.
constexpr std::size_t MaxCaptureOverlaySettingsBytes = 1024 * 1024;

struct CaptureOverlaySettings {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    std::uint32_t inputWidth = 0;
    std::uint32_t inputHeight = 0;

    bool operator==(const CaptureOverlaySettings&) const = default;
};

struct CaptureOverlayReading {
    // False when the text is no XML document (or too long): the caller
    // runs with its defaults and keeps the file as it is.
    bool parsed = false;
    CaptureOverlaySettings settings;
    // Why the text was not parsed, for the log; empty when it was.
    String problem;
};

// The values of the first top-level element "Settings", each attribute that
// is present and reads as a number replacing the one in `current`: "Left"
// and "Top" as signed, the sizes as non-negative 32-bit numbers (a negative
// or larger one leaves the value as it was). Without such an element
// nothing is read.
CaptureOverlayReading ReadCaptureOverlaySettings(std::string_view text, const CaptureOverlaySettings& current);

// The file's text: one element, no declaration, indented, the attributes in
// the order above, ending with a line break.
String CaptureOverlaySettingsText(const CaptureOverlaySettings& settings);
