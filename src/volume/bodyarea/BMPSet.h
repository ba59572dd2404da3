#pragma once
// A body area's scan series from its bitmap slices, the fallback when the
// area has no DICOM series. Each slice is one picture file in the area's
// folder ("Viewer\scans\<n>\12.bmp"); its red channel, read back from the
// graphics card as floats from 0 to 1, is one z slice of the volume. The
// first load writes the volume to the area's cache file ("S<n>.tiny" in the
// scans folder) and later loads read it from there. The tumour overlays of
// the chosen stage are then blended into the voxels, and the structures the
// stage involves are switched on.
//
// Slices are stacked in byte-wise order of their paths (1, 10, 2): the
// content hash, which keys masks and alignments, depends on that order.
//
// Threads: the slice load needs the main thread with its render context
// current (the slices go through the texture manager and are read back).
// The volume is private to its loader until it is handed to the volume set.
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"

class BMPSet : public BasicVolumeTexture {
public:
    using Pointer = std::shared_ptr<BMPSet>;

    // Element group "Body Area Series", the base's defaults otherwise.
    BMPSet();
    ~BMPSet() override;

    // Loads body area id (decimal text) and computes the content hash. The
    // slices always come from the working directory's scans folder;
    // scansFolder is what the loader passes and is not read. False for an id
    // that is not a number and when LoadSlices fails.
    [[nodiscard]] bool LoadFolder(const String& scansFolder, const String& id);

    // The area's cache file when it reads, else the area's slices, which are
    // then written to the cache. True when the volume holds voxels: a cache
    // that cannot be written (a read-only installation) is logged and the
    // loaded slices are kept. Slices that do not load or whose size differs
    // from the first loaded slice leave zero slices at the end of the stack.
    // The volume must be owned by a shared pointer (std::bad_weak_ptr
    // otherwise): the cache files read into it and write from it.
    [[nodiscard]] bool LoadSlices(int area);

    // Spacing from every entry for the area in "SliceThicknesses.xml", a
    // later entry overriding an earlier one: z from "SliceThickness", x and
    // y from "ScaleX" and "ScaleY" (the slice's physical size) divided by the
    // dimensions. A missing or unreadable attribute leaves its spacing.
    void ReadSliceThicknesses(int area);

    // Switches on the stage's affected structure and the structures it
    // spreads to, for the side of the body orientation names (0 left,
    // 1 right, 2 midline), then blends the area's overlay pictures into the
    // slices they name. Always true.
    bool LoadDynamicTextures(int area, int stage, int orientation);
};

// What an overlay's file name says: "0001234.012.L" is element 1234 on the
// left side of slice 12. Anything after those 13 characters is ignored.
struct OverlayCode {
    String text;  // the 13 characters
    std::int32_t uid = 0;
    std::int32_t slice = 0;
    char side = 0;  // 'L' or 'R'
};

// The code of an overlay path (backslash-separated); false when its file
// name does not begin with a code of that form.
bool ParseOverlayCode(const String& path, OverlayCode& code);

// WorkingDirectory + "\Viewer\Scans\S" + area + ".tiny".
String BodyAreaCachePath(int area);
