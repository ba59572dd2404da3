#include "volumeforms/volumes/VolumeRowText.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "foundation/text/VectorText.h"
#include "gl/textures/GLFormats.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

// The rows print numbers with "%f" and then shorten four zeros to one; the
// shortening is textual, so 2.000050 reads 2.050.
String Shortened(const String& text) { return text.ReplaceAll(".0000", ".0"); }

}  // namespace

String VolumeSizeText(const glm::dvec3& extent, const glm::ivec3& voxels) {
    return Shortened(FormatDVec3(extent, "Size:\t%x mm x %y mm x %z mm")) +
           FormatIVec4(glm::ivec4(voxels, 0), "\t(%x, %y, %z)");
}

String VolumeRangeText(float low, float high) {
    return "Range:\t[" + Shortened(String::Format("%f", double(low))) + " to " +
           Shortened(String::Format("%f", double(high))) + "]";
}

String VolumeRangeText(const BasicVolumeTexture& volume) {
    float low = 0.0f, high = 1.0f;
    {
        // A result whose values reach past 0 to 1 (a per-voxel difference, a
        // gradient's length) keeps them as they are: its range is what its
        // voxels span, not what 0 and 1 stand for.
        std::lock_guard guard(volume.Lock());
        if (volume.pixelType == GL_FLOAT && GL::ComponentCount(volume.pixelFormat) == 1)
            for (const float value : volume.voxels)
                if (std::isfinite(value)) {
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
    }
    return VolumeRangeText(volume.ToDataValue(low), volume.ToDataValue(high));
}

String FilterListText(const String& name, int boxWidth) {
    const std::shared_ptr<Font> font = DefaultFont;
    if (!font) return name;
    return font->TruncateText(name, boxWidth - FilterListArrowRoom);
}

String VolumeKindWord(std::int32_t kind) {
    static const std::array<const char*, 5> words{"Scan", "ROI", "DTI", "RT Dose", "Deformation Field"};
    if (kind < 0 || kind >= std::int32_t(words.size())) return String();
    return words[std::size_t(kind)];
}

String VolumeTypeText(std::int32_t kind) {
    const String word = VolumeKindWord(kind);
    return word.empty() ? String() : "Type:\t" + word;
}

String MatrixToTabbedText(const glm::dmat4& m) {
    String text = "[";
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            const int index = column * 4 + row;
            text += String::Format("%f", m[column][row]);
            if (index != 15) text += "\t";
            if (index == 3 || index == 7 || index == 11) text += "\n";
        }
    return text + "]";
}
