#include "import/bodyarea/SeriesSet.h"

#include <itkImage.h>
#include <tinyxml2.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/codec/Hash.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "gui/forms/MessageBoxForm.h"
#include "import/bodyarea/ScansFolderWalk.h"
#include "volume/bodyarea/ScanSettings.h"
#include "volume/bodyarea/SliceThicknesses.h"
#include "volume/data/DeferredCacheWrite.h"
#include "volume/data/VolumeCacheFile.h"

namespace {

// The user is told through the program's message box; without one (a run
// with no GUI) the log keeps the message.
void ShowMessage(const String& caption, const String& text) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, text);
    else
        Log(caption + ": " + text);
}

// The cache the DICOM load writes and later starts read.
String ImagesCachePath(const String& hash) { return WorkingDirectory + "\\Images\\Series." + hash + ".set"; }

}  // namespace

SeriesSet::SeriesSet() : BasicVolumeTexture("Body Area Series") {
    dataMinimum = std::numeric_limits<float>::max();
    dataMaximum = -std::numeric_limits<float>::max();
}

SeriesSet::~SeriesSet() = default;

bool SeriesSet::Load(const String& folder, const String& id) {
    if (id.size() < 3 && id.IsInteger()) {
        const int area = id.ToInt();
        const String uid = ReadSeriesInstanceUid(area);
        if (uid.empty() || !LoadSeries(folder, uid)) return false;
        ReadSliceThicknesses(area);
        return true;
    }
    return LoadSeries(folder, id);
}

bool SeriesSet::LoadSeries(const String& folder, const String& uid) {
    const BasicVolumeTexture::Pointer self = shared_from_this();
    const String hash = Sha1Hex(uid);
    const String cachePath = ImagesCachePath(hash);
    // The cache shipped beside the scans wins and is never written; the one
    // below "\Images\" is this program's own.
    if (!ReadVolumeSet(folder + "Series." + hash + ".set", self)) {
        if (ReadVolumeSet(cachePath, self))
            Log("Loaded the series from a set file");
        else if (!LoadFromDicomFiles(folder, uid, cachePath))
            return false;
    }
    name = "Series";
    GetHash();
    return true;
}

bool SeriesSet::LoadFromDicomFiles(const String& folder, const String& uid, const String& cachePath) {
    const DicomDirectory::Pointer directory = WalkScansFolder(folder);
    const ImportDicomSeries::Pointer series = directory->FindSeries(uid);
    if (!series) {
        ShowMessage("File Not Found", "There was no Series matching the requested Series Instance UID found in: " +
                                          folder);
        return false;
    }
    // A colour series has no body-area volume; failing lets the loader fall
    // back to the area's bitmap slices instead of showing an empty volume.
    if (!series->IsMonochrome()) {
        Log("The series " + uid + " is not monochrome and is not loaded as a body-area volume");
        return false;
    }
    ItkImagePointer image = series->LoadVolume();
    if (!image) {
        ShowMessage("Error",
                    "Unable to load selected volume. Make sure the images are a properly formatted and aligned dicom "
                    "image series.");
        return false;
    }
    FromItkImage(uid, std::move(image));
    MakeDirectoryPath(cachePath);
    // The first picture does not wait for the cache: only the next start
    // reads it.
    const char* const failure = "Unable to save the series to a set file";
    if (std::optional<VolumeCacheContents> snapshot = TakeVolumeCacheSnapshot(shared_from_this()))
        WriteVolumeCacheAfterFrame(cachePath, std::move(*snapshot), failure);
    else
        Log(failure);
    return true;
}

String SeriesSet::ReadSeriesInstanceUid(int area) {
    const String path = ScansFolder() + String(area) + "\\SeriesInstanceUID.xml";
    if (!FileExists(path)) return {};
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ToNativePath(path).c_str()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || String(root->Name()) != "DicomSeries") return {};
    const String uid(root->Attribute("SeriesInstanceUID"));
    Log("Series Instance UID: " + uid);
    return uid;
}

void SeriesSet::ReadSliceThicknesses(int area) {
    const String file = SliceThicknessesPath();
    ForEachBodyAreaSetting(area, [&](const tinyxml2::XMLElement& element) {
        if (!element.FirstChildElement("Texture")) return true;
        const BodyAreaScanSettings settings = ReadBodyAreaScanSettings(element, file);
        const float center = settings.windowCenter.value_or(0.0f);
        const float width = settings.windowWidth.value_or(0.0f);
        transferFunction.SetWindowMinimum(std::clamp(center - width / 2.0f, 0.0f, 1.0f));
        transferFunction.SetWindowMaximum(std::clamp(center + width / 2.0f, 0.0f, 1.0f));
        // A single threshold must still fit the one it leaves in place.
        const float lower = settings.scanThreshold.value_or(lowerThreshold.load());
        const float upper = settings.scanThresholdHigh.value_or(upperThreshold.load());
        if (lower > upper) {
            Log("Scan settings " + file + ": thresholds " + String(lower) + " to " + String(upper) +
                " refused (lower above upper)");
            return false;
        }
        lowerThreshold = lower;
        upperThreshold = upper;
        return false;
    });
}
