// "SliceThicknesses.xml" documents: every value read is one a scan can
// have, and the settings read write out and read back equal.
#include <cmath>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"
#include "volume/bodyarea/ScanSettings.h"

namespace {

// An absent value passes, since a setting may be left out. isfinite is needed beside the
// comparison because infinity is above 0 too.
template <class T>
bool Positive(const std::optional<T>& value) {
    return !value || (std::isfinite(*value) && *value > 0);
}

// Differs from Positive only at zero: a width of 0 passes here, while a thickness of 0 fails
// there.
template <class T>
bool NotNegative(const std::optional<T>& value) {
    return !value || (std::isfinite(*value) && *value >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String file = "SliceThicknesses.xml";
    const std::vector<BodyAreaScanSettings> loaded = ParseScanSettings(std::string(fuzzsupport::Text(data, size)), file);
    for (const BodyAreaScanSettings& s : loaded) {
        if (!Positive(s.sliceThickness) || !Positive(s.scaleX) || !Positive(s.scaleY))
            fuzzsupport::Broken("thickness and scales are finite and above 0");
        if (s.windowCenter && !std::isfinite(*s.windowCenter)) fuzzsupport::Broken("the window centre is finite");
        if (!NotNegative(s.windowWidth) || !NotNegative(s.scanThreshold) || !NotNegative(s.scanThresholdHigh))
            fuzzsupport::Broken("width and thresholds are finite and not negative");
        // Checked only when both are present; equal thresholds, such as 200 and 200, count as in
        // order.
        if (s.scanThreshold && s.scanThresholdHigh && *s.scanThreshold > *s.scanThresholdHigh)
            fuzzsupport::Broken("thresholds read together are in order");
        if (!s.hasTexture && (s.windowCenter || s.windowWidth || s.scanThreshold || s.scanThresholdHigh))
            fuzzsupport::Broken("texture values come with a texture");
    }
    // Covers the whole list at once: the vectors must match in length, order and every element. An
    // empty list makes the round trip too.
    const std::string saved = WriteScanSettings(loaded);
    if (ParseScanSettings(saved, file) != loaded) fuzzsupport::Broken("settings written read back equal");
    return 0;
}
