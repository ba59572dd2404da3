// Drawing files (".draw") through DrawMode::Load: compressed and plain
// "Segments" documents, legacy "Slices" documents and legacy binary
// streams. Whatever the bytes, every point read has a colour in 0..1.
#include <string>

#include "anatomy/drawing/DrawMode.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String path(fuzzsupport::WriteScratchFile("input.draw", fuzzsupport::Text(data, size)));
    DrawMode drawing;
    drawing.Load(path, 512, 512, 0.5, 0.5, 2.0);
    for (const DrawMode::Stroke& stroke : drawing.GetStrokes())
        for (const DrawMode::Point& point : stroke)
            for (int i = 0; i < 4; ++i)
                if (!(point.color[i] >= 0.0 && point.color[i] <= 1.0)) fuzzsupport::Broken("colours lie in 0..1");
    return 0;
}
