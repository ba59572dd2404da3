// Tracking settings files: any text is refused with the outputs untouched,
// or gives finite matrices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/mat4x4.hpp>

#include "vr/runtime/TrackingSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A 7 on the diagonal and 0 elsewhere, unlike the identity or a zero matrix, so a refusal that
    // had reset either output is caught by the comparison below.
    glm::dmat4 projection(7.0), view(7.0);
    if (!ParseTrackingSettings(text, 16.0 / 9.0, projection, view)) {
        if (projection != glm::dmat4(7.0) || view != glm::dmat4(7.0)) __builtin_trap();
        return 0;
    }
    // glm indexes the column first; one NaN or infinity in either matrix traps.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(projection[column][row]) || !std::isfinite(view[column][row])) __builtin_trap();
    return 0;
}
