// Drawing files (".draw") through DrawMode::Load: compressed and plain
// "Segments" documents, legacy "Slices" documents and legacy binary
// streams. Whatever the bytes, every point read has a colour in 0..1; the
// check a fetched copy passes first (IsDrawFile) takes them too and never
// calls an empty file a drawing.
#include <string>

#include "anatomy/drawing/DrawFileCheck.h"
#include "anatomy/drawing/DrawMode.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String path(fuzzsupport::WriteScratchFile("input.draw", fuzzsupport::Text(data, size)));
    const bool isDrawing = IsDrawFile(path);
    DrawMode drawing;
    drawing.Load(path, 512, 512, 0.5, 0.5, 2.0);
    if (isDrawing && size == 0) fuzzsupport::Broken("an empty file is no drawing");
    for (const DrawMode::Stroke& stroke : drawing.GetStrokes())
        for (const DrawMode::Point& point : stroke)
            for (int i = 0; i < 4; ++i)
                if (!(point.color[i] >= 0.0 && point.color[i] <= 1.0)) fuzzsupport::Broken("colours lie in 0..1");
    return 0;
}
