#pragma once
// A body area's scan series as a volume. The area's folder below the scans
// folder names its series by UID ("SeriesInstanceUID.xml"); the volume comes
// from a cache file when one holds it, and otherwise from the DICOM files of
// the whole scans folder, converted once and cached for the next start. Its
// window and thresholds come from the area's entry in "SliceThicknesses.xml".
// When a load fails, the body-area loader falls back to the bitmap slices.
//
// Voxels are the series' modality values divided by 255 (a range of 0 to 255
// in 256 levels); the volume keeps its constructed placement, the series'
// origin and direction are not taken over. Every loaded series is named
// "Series" and carries its content hash, which keys its masks and alignments.
//
// Threads: made, loaded and read on one thread (the loader's render task)
// before it is handed to the volume set, like every volume.
#include <memory>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"

class SeriesSet : public BasicVolumeTexture {
public:
    using Pointer = std::shared_ptr<SeriesSet>;

    // Element group "Body Area Series"; an empty value range (minimum the
    // largest float, maximum its negative) until a load sets it.
    SeriesSet();
    ~SeriesSet() override;

    // id is a body-area number (fewer than three characters, an integer) or
    // a Series Instance UID; folder is the scans folder with its trailing
    // backslash. For an area, the UID comes from the area's
    // "SeriesInstanceUID.xml" and a loaded series takes the area's settings;
    // a missing UID fails without a message. A UID is looked up in the cache
    // file beside the scans (read only, silently), then in the one below
    // "\Images\", then among the DICOM files below folder, where a converted
    // series is written to the "\Images\" cache. A UID no file carries, a
    // series that is not monochrome and one that does not load fail; the
    // user is told of the first and the last through the message box.
    // The volume must be owned by a shared pointer (std::bad_weak_ptr
    // otherwise): the cache files read into it and write from it.
    [[nodiscard]] bool Load(const String& folder, const String& id);

    // The image's spacing, size and values (each v / 255, in buffer order)
    // with the body-area series' fixed settings: thresholds 0.15 and 1.0,
    // range 0 to 255 in 256 levels, window 0 to 1. The image is released
    // before it returns. False, with the volume unchanged, only for a null
    // image.
    bool FromItkImage(const String& newName, ItkImagePointer image);

    // The UID of WorkingDirectory + "\Viewer\Scans\" + area +
    // "\SeriesInstanceUID.xml" (root "DicomSeries", attribute
    // "SeriesInstanceUID"), logged as "Series Instance UID: " + UID. Empty
    // for a missing or malformed file or one without that root.
    static String ReadSeriesInstanceUid(int area);

    // The window and thresholds of the first entry for the area in
    // "SliceThicknesses.xml" that has a "Texture" child: window centre and
    // width (each 0 when absent) give the window, clamped to 0..1; the
    // thresholds change only where the entry gives them. Without such an
    // entry nothing changes.
    void ReadSliceThicknesses(int area);

private:
    // Load for a UID: the id is not read as an area again, so a UID file
    // that names a short number cannot send the load round in circles.
    bool LoadSeries(const String& folder, const String& uid);
    // The series converted from the DICOM files below folder, and cached.
    bool LoadFromDicomFiles(const String& folder, const String& uid, const String& cachePath);
};
