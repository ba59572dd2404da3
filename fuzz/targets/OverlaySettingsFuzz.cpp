// "OverlaySettings.xml": whatever the text, the sizes read are never
// negative, and the settings written read back the same.
#include <cstddef>
#include <cstdint>

#include "capture/input/CaptureOverlaySettings.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CaptureOverlaySettings start{0, 0, 1280, 720, 1280, 720};
    const CaptureOverlayReading reading = ReadCaptureOverlaySettings(fuzzsupport::Text(data, size), start);
    const CaptureOverlaySettings& read = reading.settings;
    if (read.outputWidth < 0 || read.outputHeight < 0) fuzzsupport::Broken("the output size read is not negative");
    const String text = CaptureOverlaySettingsText(read);
    const CaptureOverlayReading again = ReadCaptureOverlaySettings(text, CaptureOverlaySettings{});
    if (!again.parsed) fuzzsupport::Broken("saved settings parse");
    if (!(again.settings == read)) fuzzsupport::Broken("saved settings read back the same");
    return 0;
}
