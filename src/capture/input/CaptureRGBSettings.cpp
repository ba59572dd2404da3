// "OverlaySettings.xml": where the picture goes and the capture size.
#include <mutex>
#include <optional>
#include <string_view>

#include "capture/input/CaptureRGB.h"
#include "foundation/files/File.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"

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
    if (settingsFileUnreadable_) {
        // The user's file that could not be read is kept beside the new one.
        const std::optional<String> aside = MoveFileAside(kSettingsFile);
        if (!aside) {
            Log(String("Unable to move the unreadable ") + kSettingsFile + " aside: the settings are not saved");
            return;
        }
        Log(String("Moved the unreadable ") + kSettingsFile + " aside as " + *aside);
        settingsFileUnreadable_ = false;
    }
    const String text = CaptureOverlaySettingsText(GetOverlaySettings());
    // A failed write leaves the file as it was; the next change writes again.
    // The replacement puts the data on the disc before its rename.
    static_cast<void>(ReplaceFile(kSettingsFile, [&text](const String& temporary) {
        return WriteFileText(temporary, std::string_view(text.data(), text.size()));
    }));
}

void CaptureRGB::LoadOverlaySettings() {
    std::lock_guard settings(settingsLock_);
    ReadCaptureSettings();
    settingsFileUnreadable_ = false;
    CaptureOverlayReading reading;
    const bool present = FileExists(kSettingsFile);
    // A file too large to be settings is not read at all: it counts as broken.
    const std::int64_t size = GetFileSize(kSettingsFile);
    if (!present) {
        reading.problem = "missing";
    } else if (size == 0) {
        reading.problem = "empty";
    } else if (std::uint64_t(size) > MaxCaptureOverlaySettingsBytes) {
        reading.problem = "larger than " + String(std::uint64_t(MaxCaptureOverlaySettingsBytes)) + " bytes";
    } else {
        const String text = ReadTextFile(kSettingsFile);
        reading = ReadCaptureOverlaySettings(std::string_view(text.data(), text.size()), GetOverlaySettings());
    }
    if (!reading.parsed) {
        SetOutput(0, 0, std::int32_t(captureWidth.load()), std::int32_t(captureHeight.load()));
        if (!present) {
            SaveOverlaySettings();
            return;
        }
        // The user's file is never written over by defaults.
        Log(String("Unable to read ") + kSettingsFile + " (" + reading.problem +
            "): running with the defaults, the file is kept as it is");
        settingsFileUnreadable_ = true;
        return;
    }
    const CaptureOverlaySettings& read = reading.settings;
    SetOutput(read.left, read.top, read.outputWidth, read.outputHeight);
    captureWidth = read.inputWidth;
    captureHeight = read.inputHeight;
    SetCaptureSize(read.inputWidth, read.inputHeight);
}
