// The ray-cast pass against the CPU reference marcher: colour, depth and
// normal of a sphere seen in perspective agree within small tolerances, the
// silhouette exactly away from its edge pixels; and the listed cases
// (thresholds, mask, clipping, near plane, confocal band, several volumes,
// pre-integration, mesh layers) against the reference or a plain answer;
// and the placements and steps that are easy to get wrong (a scene matrix
// that turns, moves and stretches, a turned set, the eye inside the volume,
// the floor of the step and the leaps over empty space up to a thin
// structure) against the reference.
#include "volume/raycast/RayCastScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <ostream>
#include <sstream>
#include <string>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "support/PngWriter.h"
#include "volume/raycast/RayCastOccupancy.h"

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
    static void NoMeshes(const glm::dmat4&) {}

    // A square of side 60 facing the camera through the scene point, drawn
    // with the peel program's uniforms in the colour given.
    VolumeDepthPeel::MeshCallback Quad(const glm::dvec3& through, const glm::vec4& colour) const {
        const glm::dvec3 right(view[0][0], view[1][0], view[2][0]);
        const glm::dvec3 up(view[0][1], view[1][1], view[2][1]);
        return [=](const glm::dmat4&) {
            const GLuint program = CurrentProgramId;
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            glUniformMatrix4fv(glGetUniformLocation(program, "Alignment"), 1, GL_FALSE, identity);
            glUniform4f(glGetUniformLocation(program, "SolidColor"), colour.r, colour.g, colour.b, 1.0f);
            glUniform1f(glGetUniformLocation(program, "Opacity"), colour.a);
            glUniform1i(glGetUniformLocation(program, "ShowLeftSide"), 1);
            glUniform1i(glGetUniformLocation(program, "ShowRightSide"), 1);
            glBegin(GL_QUADS);
            glNormal3f(0, 0, 1);
            for (const glm::dvec2 corner : {glm::dvec2(-1, -1), glm::dvec2(1, -1), glm::dvec2(1, 1), glm::dvec2(-1, 1)}) {
                const glm::dvec3 p = through + 30.0 * (corner.x * right + corner.y * up);
                glVertex3d(p.x, p.y, p.z);
            }
            glEnd();
        };
    }

    // Renders and compares every picture pixel with the reference. A pixel
    // whose coverage differs from one of its neighbours' in the reference
    // lies on the silhouette's edge and is left out.
    Agreement Compare(const char* picture = nullptr, const VolumeDepthPeel::MeshCallback& meshes = NoMeshes) {
        Render(meshes);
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

const glm::dvec3 Front(10.0, 15.0, 70.0);
// The picture's centre pixel looks at the sphere's centre.
constexpr int Mid = Side / 2;

TEST_F(RayCastReference, SphereAgreesWithTheReferenceInColourDepthAndNormal) {
    AddSphere();
    LookFrom(Front);
    ExpectAgreement(Compare("RayCastSphere.png"));
    EXPECT_EQ(CurrentProgramId, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RayCastReference, PreIntegratedTablesAgreeWithTheReference) {
    AddSphere();
    ChangeSettings([](CurrentDrawSettings& s) { s.VolumeUsePreInt = true; });
    volumes[0]->UpdateTransferFunction();
    ASSERT_NE(volumes[0]->transferFunction.GetPreIntegrationTexture(), nullptr);
    LookFrom(Front);
    ExpectAgreement(Compare("RayCastPreIntegrated.png"));
}

TEST_F(RayCastReference, GradientScaledOpacityAgreesWithTheReference) {
    AddSphere();
    LookFrom(Front);
    Render();
    const glm::vec4 unscaled = ReadRayCast().At(Mid, Mid).colour;
    ChangeSettings([](CurrentDrawSettings& s) {
        s.VolumeUseNormals = true;
        s.VolumeNormalGradientInfluence = 0.3;
    });
    ExpectAgreement(Compare("RayCastGradientOpacity.png"));
    // The flat middle of the ball has almost no gradient: its samples thin out.
    EXPECT_LT(ReadRayCast().At(Mid, Mid).colour.a, unscaled.a - 0.05f);
}

TEST_F(RayCastReference, ClipPlaneLeavesAFlatFaceWithThePlanesNormal) {
    AddSphere();
    LookFrom(Front);
    const glm::vec3 normal = glm::normalize(glm::vec3(Front));
    const glm::dvec3 centre = SceneCentre();
    ChangeSettings([&](CurrentDrawSettings& s) {
        s.ClipPlaneActive = 0;
        s.ClipPlaneNormal = glm::dvec4(glm::dvec3(normal), 1.0);
        s.ClipPlanePosition = glm::dvec4(centre, 1.0);
    });
    ExpectAgreement(Compare("RayCastClipPlane.png"));
    const Gpu gpu = ReadRayCast();
    const float strength = std::clamp(1.0f / VolumeDepthPeel::GetStepSize(), 0.0f, 1.0f);
    EXPECT_LT(MaxDifference(gpu.At(Mid, Mid).normal, glm::vec4(normal, strength)), 1e-3f);
    // The face lies on the plane, at the centre's depth.
    const glm::dvec4 clip = projection * view * glm::dvec4(centre, 1.0);
    EXPECT_NEAR(gpu.At(Mid, Mid).depth, 0.5 * clip.z / clip.w + 0.5, 1e-3);
}

TEST_F(RayCastReference, ClipSphereCutsAHole) {
    AddSphere();
    LookFrom(Front);
    Render();
    const float solid = ReadRayCast().At(Mid, Mid).depth;
    // A ball around the near surface: the rays pass through it unsampled.
    const glm::dvec3 surface = SceneCentre() + 10.0 * glm::normalize(Front);
    ChangeSettings([&](CurrentDrawSettings& s) {
        s.ClipSphereActive = true;
        s.ClipSphereCenter = glm::vec4(glm::vec3(surface), 1.0f);
        s.ClipSphereRadius = 6.0f;
    });
    ExpectAgreement(Compare("RayCastClipSphere.png"));
    const Gpu gpu = ReadRayCast();
    // The surface found lies behind the hole, behind the sphere's own.
    EXPECT_GT(gpu.At(Mid, Mid).depth, solid);
    const glm::dvec4 clip = projection * view * glm::dvec4(surface, 1.0);
    EXPECT_GT(gpu.At(Mid, Mid).depth, 0.5 * clip.z / clip.w + 0.5);
}

TEST_F(RayCastReference, MeshLayerInsideTheClipSphereMergesWhereTheRayLeavesIt) {
    AddSphere();
    LookFrom(Front);
    // A half-transparent quad through the middle of a hole reaching past
    // the sphere's centre: the layer lies among skipped samples.
    const glm::dvec3 inward = -glm::normalize(Front);
    const glm::dvec3 hole = SceneCentre() - 4.0 * inward;
    ChangeSettings([&](CurrentDrawSettings& s) {
        s.ClipSphereActive = true;
        s.ClipSphereCenter = glm::vec4(glm::vec3(hole), 1.0f);
        s.ClipSphereRadius = 9.0f;
    });
    const auto quad = Quad(hole, glm::vec4(0.2f, 0.9f, 0.2f, 0.5f));
    ExpectAgreement(Compare("RayCastLayerInClipSphere.png", quad));
    const Gpu gpu = ReadRayCast();
    // Behind the hole the sphere still adds its cyan over the quad's green.
    EXPECT_GT(gpu.At(Mid, Mid).colour.a, 0.55f);
    EXPECT_GT(gpu.At(Mid, Mid).colour.g, 0.3f);
}

TEST_F(RayCastReference, NearPlaneCutsTheSphereWithItsNormal) {
    AddSphere();
    LookFrom(Front);
    // The near plane lies v = d / 2 + NearPlane - f / 2 before the eye: put
    // it through the sphere's centre.
    const double d = glm::length(Front);
    const double f = glm::length(set->GetMaxSize());
    ChangeSettings([&](CurrentDrawSettings& s) {
        s.UseNearPlane = true;
        s.NearPlane = float(d - 0.5 * d + 0.5 * f);
    });
    ExpectAgreement(Compare("RayCastNearPlane.png"));
    const Gpu gpu = ReadRayCast();
    const glm::vec3 n = glm::normalize(glm::vec3(view[0][2], view[1][2], view[2][2]));
    EXPECT_LT(MaxDifference(glm::vec4(glm::vec3(gpu.At(Mid, Mid).normal), 0.0f), glm::vec4(n, 0.0f)), 1e-3f);
}

TEST_F(RayCastReference, ValueExactlyAtTheLowerThresholdIsIncluded) {
    // A cube of exactly 0.5 with the lower threshold 0.5: only the widening
    // of the band lets its samples in.
    auto volume = AddSphere();
    std::vector<float> voxels(32 * 32 * 32, 0.0f);
    for (int z = 8; z < 24; ++z)
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x) voxels[std::size_t(x + 32 * (y + 32 * z))] = 0.5f;
    glTextureSubImage3D(volume->GetTextureId(), 0, 0, 0, 0, 32, 32, 32, GL_RED, GL_FLOAT, voxels.data());
    std::vector<std::uint8_t> mask(voxels.size(), 255);
    glTextureSubImage3D(volume->GetMaskTextureId(), 0, 0, 0, 0, 32, 32, 32, GL_RED, GL_UNSIGNED_BYTE, mask.data());
    LookFrom(Front);
    ExpectAgreement(Compare("RayCastAtThreshold.png"));
    EXPECT_GT(ReadRayCast().At(Mid, Mid).colour.a, 0.1f);
    EXPECT_LT(ReadRayCast().At(Mid, Mid).depth, 1.0f);
    // Filtering a uniform region gives the value exactly here; elsewhere it
    // may round below it, which the band widened by the single-precision
    // epsilon still takes in.
    const GLuint program = VolumeDepthPeel::RayCastProgram()->GetProgram();
    float low = 0.0f, high = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "Threshold[0]"), &low);
    glGetUniformfv(program, glGetUniformLocation(program, "ThresholdHigh[0]"), &high);
    EXPECT_EQ(low, 0.5f - std::numeric_limits<float>::epsilon());
    EXPECT_EQ(high, 1.0f + std::numeric_limits<float>::epsilon());
}

TEST_F(RayCastReference, MaskedSamplesReadZero) {
    auto volume = AddSphere();
    // The mask drops the half x < 16 of the volume.
    std::vector<std::uint8_t> mask(32 * 32 * 32, 255);
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (i % 32 < 16) mask[i] = 0;
    glTextureSubImage3D(volume->GetMaskTextureId(), 0, 0, 0, 0, 32, 32, 32, GL_RED, GL_UNSIGNED_BYTE, mask.data());
    LookFrom({0.0, 0.0, 70.0});
    ExpectAgreement(Compare("RayCastMasked.png"));
    const Gpu gpu = ReadRayCast();
    EXPECT_EQ(gpu.At(Mid - 8, Mid).colour, glm::vec4(0.0f));
    EXPECT_GT(gpu.At(Mid + 8, Mid).colour.a, 0.1f);
}

TEST_F(RayCastReference, TwoVolumesAtOnePointCompositeTheLastBoundFirst) {
    AddSphere(glm::vec3(16.0f), {{0.0f, 1.0f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(255, 0, 0, 255)}});
    AddSphere(glm::vec3(16.0f), {{0.0f, 1.0f, Color(0, 0, 255, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}});
    ChangeSettings([](CurrentDrawSettings& s) { s.Opacity3DScan = 1.0f; });
    LookFrom(Front);
    ExpectAgreement(Compare("RayCastTwoVolumes.png"));
    // Each sample takes the blue volume's colour before the red one's: the
    // first sample alone leaves blue 0.56 and red 0.29 (the other way round
    // red would lead, 0.65 to 0.2).
    const glm::vec4 c = ReadRayCast().At(Mid, Mid).colour;
    EXPECT_GT(c.b, c.r + 0.2f);
}

TEST_F(RayCastReference, FifthVisibleVolumeWidensTheBoundsButIsNotSampled) {
    for (int i = 0; i < 4; ++i) AddSphere();
    // Its ball lies off to the lower left, where no other volume has one.
    AddSphere(glm::vec3(5.0f, 5.0f, 16.0f));
    LookFrom({0.0, 0.0, 70.0});
    ExpectAgreement(Compare("RayCastFifthVolume.png"));
    const glm::dvec4 clip = projection * view * glm::dvec4(ScenePoint(*volumes[0], {5.5 / 32, 5.5 / 32, 0.5}), 1.0);
    const glm::ivec2 pixel((glm::dvec2(clip) / clip.w * 0.5 + 0.5) * double(Side));
    const reference::Texture2 nearBounds = reference::Texture2::Read(peel.GetNearBoundsDepth(), GL_DEPTH_COMPONENT);
    EXPECT_LT(nearBounds.At(pixel.x, pixel.y).r, 1.0f) << "its blocks count";
    EXPECT_EQ(ReadRayCast().At(pixel.x, pixel.y).colour, glm::vec4(0.0f)) << "its voxels do not";
}

TEST_F(RayCastReference, OpaqueMeshThroughTheSphereHidesWhatLiesBehindIt) {
    auto volume = AddSphere();
    LookFrom(Front);
    const auto quad = Quad(SceneCentre(), glm::vec4(1.0f, 1.0f, 0.0f, 1.0f));
    ExpectAgreement(Compare("RayCastMeshQuad.png", quad));
    const Gpu gpu = ReadRayCast();
    EXPECT_NEAR(gpu.At(Mid, Mid).colour.a, 1.0f, 1e-3f);
    // Masking out the sphere behind the quad (voxels more than two behind
    // its plane, out of reach of the filtering) changes no pixel.
    const glm::dvec3 n = glm::normalize(Front);
    std::vector<std::uint8_t> mask(32 * 32 * 32);
    glGetTextureImage(volume->GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(mask.size()), mask.data());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const glm::dvec3 voxel(double(i % 32) + 0.5, double(i / 32 % 32) + 0.5, double(i / 1024) + 0.5);
        if (glm::dot(n, ScenePoint(*volume, voxel / 32.0) - SceneCentre()) < -2.0) mask[i] = 0;
    }
    glTextureSubImage3D(volume->GetMaskTextureId(), 0, 0, 0, 0, 32, 32, 32, GL_RED, GL_UNSIGNED_BYTE, mask.data());
    Render(quad);
    const Gpu behindMasked = ReadRayCast();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ASSERT_EQ(behindMasked.At(x, y).colour, gpu.At(x, y).colour) << x << ", " << y;
    // The sphere's surface is nearer than the quad: its depth stays.
    const float quadDepth = reference::Texture2::Read(peel.GetLayer(0).depth, GL_DEPTH_COMPONENT).At(Mid, Mid).r;
    EXPECT_LT(gpu.At(Mid, Mid).depth, quadDepth);
    // Beside the sphere only the quad: its colour, its depth and its normal.
    EXPECT_LT(MaxDifference(gpu.At(2, 2).colour, glm::vec4(1.0f, 1.0f, 0.0f, 1.0f)), 1e-3f);
    EXPECT_NEAR(gpu.At(2, 2).depth, reference::Texture2::Read(peel.GetLayer(0).depth, GL_DEPTH_COMPONENT).At(2, 2).r,
                1e-6f);
    EXPECT_NEAR(gpu.At(2, 2).normal.w, 1.0f, 1e-3f);
}

TEST_F(RayCastReference, ConfocalBandLongerThanTheRayLeavesOnlyTheMeshLayers) {
    AddSphere();
    ChangeSettings([](CurrentDrawSettings& s) {
        s.UseConfocal = true;
        s.Confocal = 1000.0f;
    });
    LookFrom(Front);
    // A half-transparent quad behind the sphere.
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 0.5f);
    const auto quad = Quad(SceneCentre() - 20.0 * glm::normalize(Front), grey);
    ExpectAgreement(Compare("RayCastConfocal.png", quad));
    const Gpu gpu = ReadRayCast();
    const float quadDepth = reference::Texture2::Read(peel.GetLayer(0).depth, GL_DEPTH_COMPONENT).At(Mid, Mid).r;
    EXPECT_LT(MaxDifference(gpu.At(Mid, Mid).colour, glm::vec4(0.25f, 0.25f, 0.25f, 0.5f)), 2e-3f)
        << "no volume colour, the layer merged";
    EXPECT_NEAR(gpu.At(Mid, Mid).depth, quadDepth, 1e-6f) << "no surface depth: the layer's";
}

TEST_F(RayCastReference, WithoutASetTheTargetReceivesTransparentBlack) {
    AddSphere();
    LookFrom(Front);
    Render();
    ASSERT_GT(ReadRayCast().At(Mid, Mid).colour.a, 0.1f);
    VolumeDepthPeel::SetScene({});
    GLuint target = 0, colour = 0;
    glCreateRenderbuffers(1, &colour);
    glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
    glCreateFramebuffers(1, &target);
    glNamedFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const float red[4] = {1, 0, 0, 1};
    glClearNamedFramebufferfv(target, GL_COLOR, 0, red);
    peel.Render(target, Side, Side, camera, sceneMatrix, NoMeshes);
    std::array<std::uint8_t, 4> pixel{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glReadPixels(Mid, Mid, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &target);
    glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

// The ray caster builds its occupancy grid once for what the grid depends
// on. The reference samples everywhere, so a grid left stale where a volume
// now shows would skip samples the reference takes.
TEST_F(RayCastReference, FramesThatOnlyMoveTheCameraReuseTheOccupancyGrid) {
    AddSphere();
    LookFrom(Front);
    Render();
    const std::uint64_t builds = raycastoccupancy::BuildCount();
    for (const glm::dvec3& from : {glm::dvec3(0.0, 0.0, 70.0), glm::dvec3(-40.0, 20.0, 50.0), Front}) {
        LookFrom(from);
        ExpectAgreement(Compare());
    }
    EXPECT_EQ(raycastoccupancy::BuildCount(), builds);
}

// Gives the volume a sphere about another centre, on the GPU and in its
// tree, with its mask and bounds made again, as an edit of its voxels does.
void MoveSphere(BasicVolumeTexture& volume, const glm::vec3& centreVoxel) {
    for (std::size_t i = 0; i < volume.voxels.size(); ++i) {
        const glm::vec3 voxel(float(i % 32) + 0.5f, float(i / 32 % 32) + 0.5f, float(i / 1024) + 0.5f);
        volume.voxels[i] = raycastscene::SphereValue(voxel, centreVoxel);
    }
    glTextureSubImage3D(volume.GetTextureId(), 0, 0, 0, 0, 32, 32, 32, GL_RED, GL_FLOAT, volume.voxels.data());
    {
        std::lock_guard guard(volume.GetOctree().Lock());
        volume.GetOctree().Build(OctreeSource{volume.voxels.data(), 32, 32, 32}, OctreeLevelsFor(32, 32, 32));
    }
    ASSERT_TRUE(volume.ComputeGradients());
    ASSERT_TRUE(volume.ThresholdBinaryProgram());
    volume.UpdateWindow();
}

TEST_F(RayCastReference, EachChangeTheOccupancyGridDependsOnBuildsItAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        // Only the band moves: the tree keeps its count.
        {"lower threshold lowered",
         [this] {
             volumes[0]->lowerThreshold = 0.1f;
             ASSERT_TRUE(volumes[0]->ThresholdBinaryProgram());
         }},
        {"voxels and tree changed", [this] { MoveSphere(*volumes[0], {24.0f, 20.0f, 16.0f}); }},
        {"volume added", [this] { AddSphere({22.0f, 10.0f, 16.0f}); }},
        {"first volume hidden",
         [this] {
             AddSphere({22.0f, 10.0f, 16.0f});
             Render();
             volumes[0]->hidden = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddSphere();
        LookFrom(Front);
        Render();
        c.change();
        const std::uint64_t builds = raycastoccupancy::BuildCount();
        const Agreement agreement = Compare();
        ExpectAgreement(agreement);
        EXPECT_EQ(raycastoccupancy::BuildCount(), builds + 1);
        Render();
        EXPECT_EQ(raycastoccupancy::BuildCount(), builds + 1) << "nothing changed since";
        set = std::make_shared<VolumeTexture>();
        volumes.clear();
    }
}

TEST_F(RayCastReference, AnotherVolumeSizeBuildsTheOccupancyGridAgain) {
    // A tree and band kept while the size differs: the cells along the faces
    // that take the zero border follow the size.
    auto volume = AddSphere();
    MinMaxOctree& tree = volume->GetOctree();
    const raycastoccupancy::Band band{0.5f, 1.0f};
    raycastoccupancy::Upload({{&tree, 32, 32, 32, band}});
    const std::uint64_t builds = raycastoccupancy::BuildCount();
    raycastoccupancy::Upload({{&tree, 32, 32, 32, band}});
    EXPECT_EQ(raycastoccupancy::BuildCount(), builds);
    raycastoccupancy::Upload({{&tree, 32, 32, 4, band}});
    EXPECT_EQ(raycastoccupancy::BuildCount(), builds + 1);
}

// Placements and steps whose mistakes the plain sphere does not show.
enum class Trap { SceneMatrix, TurnedSet, EyeInsideTheVolume, ThinSlabBehindLeaps };

struct TrapCase {
    const char* name;
    Trap trap;
    friend void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.name; }
};

class RayCastTraps : public RayCastReference, public testing::WithParamInterface<TrapCase> {
protected:
    // 128^3 voxels of 0.25: the same 32 units as the spheres, and each cell
    // of the occupancy grid spans four voxels along every axis.
    static constexpr int SlabSide = 128;
    // Voxels 65 and 66 in z of the middle half in x and y hold 1, all else 0.
    // With the band [0.7, 1] the slab's samples lie between z 65.2 and 66.8
    // voxels. The octree's leaves, four voxels deep and widened by one, put
    // it in the cell of voxels 64 to 67 alone: a ray from above leaps to
    // that cell's top at 68, 1.2 voxels (1.5 steps of 0.2 units) before the
    // first sample the slab holds. A leap that went four steps further
    // would pass the slab by.
    //
    // Every ray holds two or three samples of the slab, some close to its
    // faces, where the GPU's filtering may round a sample to the other side
    // of the band than the reference does: the table gives the band's edge
    // no opacity, so such a sample adds next to nothing either way.
    BasicVolumeTexture::Pointer AddSlab() {
        const Color cyan(40, 220, 255, 255);
        return AddVolume(
            glm::ivec3(SlabSide), 0.25,
            [](int x, int y, int z) {
                const bool across = x >= 32 && x < 96 && y >= 32 && y < 96;
                return across && (z == 65 || z == 66) ? 1.0f : 0.0f;
            },
            0.7f, {{0.0f, 0.0f, cyan}, {0.7f, 0.0f, cyan}, {1.0f, 1.0f, cyan}});
    }
};

TEST_P(RayCastTraps, AgreeWithTheReference) {
    float expectedStep = 0.0f;
    switch (GetParam().trap) {
        case Trap::SceneMatrix:
            // Stretched by (1.5, 0.8, 1.2), turned 35 degrees about (1, 1, 0)
            // and moved: the step is a third of the stretched spacing,
            // |(1.5, 0.8, 1.2)| / 3.
            sceneMatrix = glm::translate(glm::dmat4(1.0), glm::dvec3(6.0, -4.0, 3.0)) *
                          glm::rotate(glm::dmat4(1.0), glm::radians(35.0), glm::dvec3(1.0, 1.0, 0.0)) *
                          glm::scale(glm::dmat4(1.0), glm::dvec3(1.5, 0.8, 1.2));
            AddSphere(glm::vec3(12.0f, 19.0f, 16.0f));
            LookFrom(glm::dvec3(10.0, 15.0, 90.0));
            expectedStep = float(std::sqrt(1.5 * 1.5 + 0.8 * 0.8 + 1.2 * 1.2) / 3.0);
            break;
        case Trap::TurnedSet:
            // The set's own alignment turns, moves and scales the ball off
            // the volume's centre about that centre.
            AddSphere(glm::vec3(12.0f, 19.0f, 16.0f));
            set->SetGlobalTransform(glm::rotate(glm::dmat4(1.0), glm::radians(50.0), glm::dvec3(0.3, 1.0, 0.2)),
                                    glm::dvec4(4.0, -3.0, 2.0, 1.0), glm::dvec4(1.2, 1.2, 1.2, 1.0));
            set->Update();
            LookFrom(Front);
            expectedStep = float(std::sqrt(3.0) / 3.0);
            break;
        case Trap::EyeInsideTheVolume:
            // Inside the volume's box, 15.2 units from its centre (within
            // half its diagonal, 27.7) and outside the ball: rays start at
            // the eye, in empty cells of the occupancy grid.
            AddSphere();
            LookFrom(glm::dvec3(6.0, 5.0, 13.0));
            ASSERT_TRUE(ReferenceSettings().insideVolume);
            expectedStep = float(std::sqrt(3.0) / 3.0);
            break;
        case Trap::ThinSlabBehindLeaps:
            AddSlab();
            LookFrom(glm::dvec3(3.0, 4.0, 70.0));
            // A third of the spacing's diagonal is 0.144: the floor holds.
            expectedStep = 0.2f;
            break;
    }
    ExpectAgreement(Compare((std::string("RayCast") + GetParam().name + ".png").c_str()));
    EXPECT_NEAR(VolumeDepthPeel::GetStepSize(), expectedStep, 1e-6f);
    // What the picture's middle looks at shows.
    EXPECT_GT(ReadRayCast().At(Mid, Mid).colour.a, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Placements, RayCastTraps,
                         testing::Values(TrapCase{"SceneMatrix", Trap::SceneMatrix},
                                         TrapCase{"TurnedSet", Trap::TurnedSet},
                                         TrapCase{"EyeInsideTheVolume", Trap::EyeInsideTheVolume},
                                         TrapCase{"ThinSlabBehindLeaps", Trap::ThinSlabBehindLeaps}),
                         [](const testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.name); });

}  // namespace
