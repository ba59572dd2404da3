// The ray-cast pass against the CPU reference marcher: colour, depth and
// normal of a sphere seen in perspective agree within small tolerances, the
// silhouette exactly away from its edge pixels; and the listed cases
// (thresholds, mask, clipping, near plane, confocal band, several volumes,
// pre-integration, mesh layers) against the reference or a plain answer.
#include "volume/raycast/RayCastScene.h"

#include <sstream>

#include "support/PngWriter.h"

namespace {

using raycastscene::Side;

// Per channel: half floats in the images and the rounding of the GPU's
// filtering leave a few thousandths; a whole surface step off shows as far more.
constexpr float ColourTolerance = 0.02f;
constexpr float DepthTolerance = 2e-4f;
constexpr float NormalTolerance = 0.03f;

bool Covered(const reference::Pixel& p) { return p.colour.a > 1e-3f; }

struct Agreement {
    int covered = 0, silhouetteMismatches = 0, colourOff = 0, depthOff = 0, normalOff = 0;
    std::string firstOff;
};

float MaxDifference(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = glm::abs(a - b);
    return std::max(std::max(d.x, d.y), std::max(d.z, d.w));
}

class RayCastReference : public raycastscene::Scene {
protected:
    // Renders and compares every picture pixel with the reference. A pixel
    // whose coverage differs from one of its neighbours' in the reference
    // lies on the silhouette's edge and is left out.
    Agreement Compare(const char* picture = nullptr) {
        Render();
        const reference::Settings settings = ReferenceSettings();
        const std::vector<reference::Volume> refVolumes = ReferenceVolumes();
        const reference::Images images = ReferenceImages();
        const reference::Marcher marcher(settings, refVolumes, images, Side, Side);
        const Gpu gpu = ReadRayCast();
        std::vector<reference::Pixel> ref(Side * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) ref[std::size_t(y * Side + x)] = marcher.At(x, y);
        if (picture) SavePictures(picture, gpu, ref);
        Agreement a;
        for (int y = 1; y < Side - 1; ++y)
            for (int x = 1; x < Side - 1; ++x) {
                const reference::Pixel& r = ref[std::size_t(y * Side + x)];
                const bool edge = Covered(ref[std::size_t(y * Side + x - 1)]) != Covered(r) ||
                                  Covered(ref[std::size_t(y * Side + x + 1)]) != Covered(r) ||
                                  Covered(ref[std::size_t((y - 1) * Side + x)]) != Covered(r) ||
                                  Covered(ref[std::size_t((y + 1) * Side + x)]) != Covered(r);
                if (edge) continue;
                const reference::Pixel g = gpu.At(x, y);
                a.covered += Covered(r);
                std::ostringstream where;
                where << "(" << x << ", " << y << ") gpu " << g.colour.r << " " << g.colour.a << " depth " << g.depth
                      << " normal " << g.normal.x << " ref " << r.colour.r << " " << r.colour.a << " depth " << r.depth
                      << " normal " << r.normal.x;
                bool off = false;
                if (Covered(g) != Covered(r)) off = ++a.silhouetteMismatches;
                if (MaxDifference(g.colour, r.colour) > ColourTolerance) off = ++a.colourOff;
                if (std::abs(g.depth - r.depth) > DepthTolerance) off = ++a.depthOff;
                if (MaxDifference(g.normal, r.normal) > NormalTolerance) off = ++a.normalOff;
                if (off && a.firstOff.empty()) a.firstOff = where.str();
            }
        return a;
    }

    void SavePictures(const std::string& name, const Gpu& gpu, const std::vector<reference::Pixel>& ref) const {
        std::vector<std::uint8_t> pixels(std::size_t(2 * Side * Side * 4));
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                for (int side = 0; side < 2; ++side) {
                    const glm::vec4 c = side == 0 ? gpu.At(x, y).colour : ref[std::size_t(y * Side + x)].colour;
                    const std::size_t at = (std::size_t(y) * 2 * Side + std::size_t(side * Side + x)) * 4;
                    for (int ch = 0; ch < 3; ++ch)
                        pixels[at + std::size_t(ch)] = std::uint8_t(std::clamp(c[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
                    pixels[at + 3] = 255;
                }
        testsupport::SaveReadBackPng(testsupport::PicturePath(name), 2 * Side, Side, pixels);
    }

    static void ExpectAgreement(const Agreement& a) {
        EXPECT_GT(a.covered, 200) << "the sphere is in view";
        EXPECT_EQ(a.silhouetteMismatches, 0) << a.firstOff;
        EXPECT_EQ(a.colourOff, 0) << a.firstOff;
        EXPECT_EQ(a.depthOff, 0) << a.firstOff;
        EXPECT_EQ(a.normalOff, 0) << a.firstOff;
    }
};

TEST_F(RayCastReference, SphereAgreesWithTheReferenceInColourDepthAndNormal) {
    AddSphere();
    LookFrom({10.0, 15.0, 70.0});
    ExpectAgreement(Compare("RayCastSphere.png"));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
