// "OverlaySettings.xml": where the picture goes and the capture size.
#include <mutex>
#include <string_view>

#include "capture/input/CaptureRGB.h"
#include "foundation/files/File.h"

namespace {

const char* const kSettingsFile = "OverlaySettings.xml";

}  // namespace

CaptureOverlaySettings CaptureRGB::GetOverlaySettings() const {
    CaptureOverlaySettings settings;
    settings.left = left;
    settings.top = top;
    settings.outputWidth = outputWidth;
    settings.outputHeight = outputHeight;
    settings.inputWidth = captureWidth;
    settings.inputHeight = captureHeight;
    return settings;
}

void CaptureRGB::SetOutput(std::int32_t leftValue, std::int32_t topValue, std::int32_t widthValue,
                           std::int32_t heightValue) {
    left = leftValue;
    top = topValue;
    outputWidth = widthValue;
    outputHeight = heightValue;
}

void CaptureRGB::SaveOverlaySettings() {
    std::lock_guard settings(settingsLock_);
    ReadCaptureSettings();
    // A failed write is not reported: the next change writes again.
    static_cast<void>(WriteFileText(kSettingsFile, CaptureOverlaySettingsText(GetOverlaySettings())));
}

void CaptureRGB::LoadOverlaySettings() {
    std::lock_guard settings(settingsLock_);
    ReadCaptureSettings();
    CaptureOverlayReading reading;
    // A file too large to be settings is not read at all: it counts as broken.
    const std::int64_t size = GetFileSize(kSettingsFile);
    if (size > 0 && std::uint64_t(size) <= MaxCaptureOverlaySettingsBytes) {
        const String text = ReadTextFile(kSettingsFile);
        reading = ReadCaptureOverlaySettings(std::string_view(text.data(), text.size()), GetOverlaySettings());
    }
    if (!reading.parsed) {
        SetOutput(0, 0, std::int32_t(captureWidth.load()), std::int32_t(captureHeight.load()));
        SaveOverlaySettings();
        return;
    }
    const CaptureOverlaySettings& read = reading.settings;
    SetOutput(read.left, read.top, read.outputWidth, read.outputHeight);
    captureWidth = read.inputWidth;
    captureHeight = read.inputHeight;
    SetCaptureSize(read.inputWidth, read.inputHeight);
}
