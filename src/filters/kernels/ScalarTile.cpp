/*
 * Builds GLSL text for a shared 10 x 10 x 6 tile, stored x fastest, then y, then z.
 */
#include "filters/kernels/ScalarTile.h"

String ScalarTileDeclarations() {
    return String("const ivec3 Tile = ivec3(10, 10, 6);"
                  "shared float tileValues[600];"
                  "float TileValue(ivec3 l) { return tileValues[(l.z * Tile.y + l.y) * Tile.x + l.x]; }");
}

// Invocation i fills entries i, i + 256 and i + 512 while below 600, so 88 fills 88 and 344 and
// the 256 invocations together fill each entry once.
String ScalarTileFill(const char* image) {
    return String(" ivec3 tileSize = imageSize(") + image + ");"
           " ivec3 corner = ivec3(gl_WorkGroupID * gl_WorkGroupSize) - ivec3(1);"
           " for (int i = int(gl_LocalInvocationIndex); i < 600; i += 256) {"
           "  ivec3 q = corner + ivec3(i % Tile.x, (i / Tile.x) % Tile.y, i / (Tile.x * Tile.y));"
           "  bool inside = all(greaterThanEqual(q, ivec3(0))) && all(lessThan(q, tileSize));"
           "  tileValues[i] = inside ? imageLoad(" + image + ", q).r : 0.0;"
           " }"
           " barrier();"
           " ivec3 l = ivec3(gl_LocalInvocationID) + ivec3(1);";
}
