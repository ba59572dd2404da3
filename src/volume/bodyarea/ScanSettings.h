#pragma once
// The values of the "BodyArea" elements of "SliceThicknesses.xml", checked
// before either body-area reader applies them. A value that does not parse,
// or that no scan can have (not finite, a slice thickness or scale not above
// 0, a negative window width or threshold, a lower threshold above the
// upper), is refused: logged with the file, the attribute and the value, and
// then treated as absent, so that the reader keeps what it keeps for a
// missing value.
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/String.h"

namespace tinyxml2 {
class XMLElement;
}

struct BodyAreaScanSettings {
    // The "Area" text as it stands; empty when absent.
    std::string area;
    // Attributes of "BodyArea", read by the bitmap slices.
    std::optional<double> sliceThickness;
    std::optional<double> scaleX;
    std::optional<double> scaleY;
    // Whether the element has a "Texture" child, and that child's attributes,
    // read by the DICOM series.
    bool hasTexture = false;
    std::optional<float> windowCenter;
    std::optional<float> windowWidth;
    std::optional<float> scanThreshold;
    std::optional<float> scanThresholdHigh;

    bool operator==(const BodyAreaScanSettings&) const = default;
};

// The checked values of one element; file names the document in the log
// lines of refused values.
BodyAreaScanSettings ReadBodyAreaScanSettings(const tinyxml2::XMLElement& element, const String& file);

// Every element the settings walk visits, of any area, from the document
// text; empty for a document without the root or a "BodyArea" child, or
// one that does not parse.
std::vector<BodyAreaScanSettings> ParseScanSettings(const std::string& text, const String& file);

// The document text of the settings: each as a "BodyArea" element, with
// only the values present, in a form that ParseScanSettings reads back equal.
std::string WriteScanSettings(const std::vector<BodyAreaScanSettings>& settings);
