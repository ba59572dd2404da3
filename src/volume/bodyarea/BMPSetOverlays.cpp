// The tumour overlays of a bitmap series: the stage's structures switched
// on, and the overlay pictures of the area blended into the slices.

#include <cstddef>

#include "foundation/files/File.h"
#include "foundation/files/FileList.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "gl/textures/PictureDecoding.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/bodyarea/TumorStages.h"
#include "volume/elements/Element.h"

namespace {

constexpr std::size_t OverlayCodeLength = 13;

String Flag(bool value) { return value ? "1" : "0"; }

String Sides(bool left, bool right) { return " (Left=" + Flag(left) + ", Right=" + Flag(right) + ")"; }

void TurnOn(Element* element, const String& text, bool left, bool right) {
    Log(text + element->GetName() + Sides(left, right));
    Element::SetVisible(element, {left, right, true});
}

// The log line of a spread entry for the tumour's side.
String SpreadText(int orientation) {
    switch (orientation) {
        case 0: return "Turning on Tissue Spread (Left Side): ";
        case 1: return "Turning on Tissue Spread (Right Side): ";
        default: return "Turning on Tissue Spread (Midline): ";
    }
}

// Lays the overlay over its slice: each voxel moves towards the picture's
// red by the picture's alpha, both read as n / 256.
void Blend(float* slice, const unsigned char* rgba, std::size_t count) {
    for (std::size_t p = 0; p < count; ++p) {
        const double alpha = rgba[4 * p + 3] / 256.0;
        const double red = rgba[4 * p] / 256.0;
        slice[p] = float((1.0 - alpha) * slice[p] + alpha * red);
    }
}

}  // namespace

bool ParseOverlayCode(const String& path, OverlayCode& code) {
    const String text = GetFileNamePart(path).Substring(1, OverlayCodeLength);
    if (text.size() != OverlayCodeLength) return false;
    const String uid = text.Substring(0, 7);
    const String slice = text.Substring(8, 3);
    const char side = text[12];
    if (!uid.IsInteger() || !slice.IsInteger() || text[7] != '.' || text[11] != '.') return false;
    if (side != 'L' && side != 'R') return false;
    code.text = text;
    code.uid = uid.ToInt();
    code.slice = slice.ToInt();
    code.side = side;
    return true;
}

bool BMPSet::LoadDynamicTextures(int area, int stage, int orientation) {
    const TumorStage record = LookUpTumorStage(stage);
    // The affected structure on the tumour's side; an orientation that names
    // no side shows it on neither.
    const TumorSides target = TargetSides(orientation);
    if (Element* tissue = Element::Find(record.targetUid))
        TurnOn(tissue, "Turning on Affected Tissue: ", target.left, target.right);
    for (const TumorSpread& entry : record.spread) {
        const TumorSides sides = SpreadSides(orientation, entry);
        if (!sides.sited) break;
        if (Element* element = Element::Find(entry.uid))
            TurnOn(element, SpreadText(orientation), sides.left, sides.right);
    }

    LogBegin("Loading Dynamic Textures");
    FileList overlays;
    overlays.Scan(WorkingDirectory + "\\Viewer\\scans\\" + String(area) + "\\Dynamic\\", false, ".png");
    for (const FileListEntry& file : overlays.files) {
        OverlayCode code;
        if (!ParseOverlayCode(file.path, code)) continue;
        Element* element = Element::Find(code.uid);
        if (!element || code.slice < 0) continue;
        const bool shown = code.side == 'L' ? element->shownLeft.load() : element->shownRight.load();
        if (!shown) continue;
        const DecodedPicture picture = DecodePicture(ToNativePath(file.path));
        if (!picture) {
            LogPictureRefusal(file.path, picture);
            continue;
        }
        const int width = picture.width, height = picture.height;
        const std::size_t count = std::size_t(width) * std::size_t(height);
        if (width > 0 && height > 0) {
            // A picture of another size than a slice would run across
            // several slices.
            if (width != dimensions.x || height != dimensions.y)
                Log("Skipping Dynamic Tumor of another size than the slices: " + code.text);
            else if (voxels.size() >= (std::size_t(code.slice) + 1) * count) {
                Log("Loading Dynamic Tumor: " + code.text + Sides(element->shownLeft, element->shownRight));
                Blend(voxels.data() + count * std::size_t(code.slice), picture.pixels.get(), count);
            }
        }
    }
    LogEnd("Loading Dynamic Textures");
    return true;
}
