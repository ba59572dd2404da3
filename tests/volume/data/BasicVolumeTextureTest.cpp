// A volume in memory: value mapping, placement matrices and bounds, derived
// volumes, intensity rescaling, the bounding-box element and the protector.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Tight enough to catch a wrong order of matrices, loose enough for the rounding of a sine or
// cosine in double precision.
constexpr double Epsilon = 1e-12;

// Compares by component and with a tolerance, because a rotation by 90 degrees gives a cosine that
// is tiny but not exactly zero.
void ExpectNear(const glm::dvec4& actual, const glm::dvec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], Epsilon) << "component " << i;
}

// glm::rotate takes radians. A positive angle turns x towards y, so 90 degrees takes (1, 0, 0) to
// (0, 1, 0).
glm::dmat4 RotationZ(double degrees) {
    return glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(0.0, 0.0, 1.0));
}

TEST(BasicVolumeTextureValues, MapFractionsToDataValuesAndBack) {
    BasicVolumeTexture volume("");
    volume.dataMinimum = 0.0;
    volume.dataMaximum = 1000.0;
    EXPECT_EQ(volume.ToDataValue(0.5f), 500.0f);
    EXPECT_EQ(volume.ToFraction(250.0f), 0.25f);
    volume.dataMinimum = -1024.0;
    volume.dataMaximum = 3071.0;
    // The range is 4095 wide, so 0.75 maps to -1024 + 3071.25 = 2047.25. A float holds that value
    // exactly, which is why the way back can be compared without a tolerance.
    EXPECT_EQ(volume.ToFraction(volume.ToDataValue(0.75f)), 0.75f);
    // With minimum and maximum equal the width is zero and the division gives no finite number.
    // ToFraction does not catch this, so its callers have to expect it.
    volume.dataMaximum = volume.dataMinimum;
    EXPECT_FALSE(std::isfinite(volume.ToFraction(0.0f)));
}

TEST(BasicVolumeTextureValues, FreshVolumeHasTheDocumentedDefaults) {
    BasicVolumeTexture volume("Group");
    EXPECT_EQ(volume.pixelType, GLenum(GL_FLOAT));
    EXPECT_EQ(volume.pixelFormat, GLenum(GL_RED));
    EXPECT_EQ(volume.internalFormat, GLenum(GL_R16F));
    EXPECT_EQ(volume.levelCount, 65535);
    EXPECT_EQ(volume.lowerThreshold, 0.01f);
    EXPECT_EQ(volume.upperThreshold, 1.0f);
    EXPECT_EQ(volume.GetOrigin(), glm::dvec4(0.0));
    EXPECT_EQ(volume.GetPhysicalSize(), glm::dvec3(1.0));
    EXPECT_EQ(volume.GetElementGroup().GetName(), "Group");
    EXPECT_TRUE(volume.GetElementGroup().IsRegistered());
    EXPECT_EQ(volume.GetElementGroup().GetRootUid(), 2147483647);
    // An empty group name leaves the group unregistered. Many tests below pass "" so that their
    // volumes add no registered group.
    EXPECT_FALSE(BasicVolumeTexture("").GetElementGroup().IsRegistered());
    // OpenGL reserves 0 for "no texture", so a new volume has not been given one yet.
    EXPECT_EQ(volume.GetTextureId(), 0u);
}

TEST(BasicVolumeTextureValues, AllocateVoxelsSizesToTheDimensionsWithZeros) {
    BasicVolumeTexture volume("");
    volume.voxels = {7.0f};
    volume.dimensions = {3, 2, 2};
    volume.AllocateVoxels();
    // 3 x 2 x 2 gives 12 values. The one that was there survives and zeros are added behind it:
    // the call resizes, it does not clear.
    EXPECT_EQ(volume.voxels, (VoxelVector{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The product is now -12. It must end as an empty vector; turned into an unsigned size it
    // would ask for an enormous allocation.
    volume.dimensions = {3, -2, 2};
    volume.AllocateVoxels();
    EXPECT_TRUE(volume.voxels.empty());
}

// A volume of 10 x 20 x 30 mm whose model matrix is built only from its
// local placement.
std::shared_ptr<BasicVolumeTexture> PlacedVolume() {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    // The box runs from (0, 0, 0) to this size, so its centre, about which the local placement
    // acts, is (5, 10, 15).
    volume->SetPhysicalSize(glm::dvec3(10.0, 20.0, 30.0));
    return volume;
}

TEST(BasicVolumeTexturePlacement, QuarterTurnAboutZTurnsTheBoxAboutItsCentre) {
    auto volume = PlacedVolume();
    volume->SetLocalPlacement(LocalPlacement{.rotation = RotationZ(90.0)});
    // Works the stored placement into the transform, so it has to run before the matrices are
    // read.
    volume->RebuildTransform();
    // The inverse model matrix leads from the volume's own millimetres out to the scene; the model
    // matrix leads the other way.
    const glm::dmat4 toScene = volume->GetInverseModelMatrix();
    // The centre stays; the first voxel's corner moves: x' = 5 - (y - 10), y' = 10 + (x - 5).
    ExpectNear(toScene * glm::dvec4(5, 10, 15, 1), glm::dvec4(5, 10, 15, 1));
    // With x = y = 0 the formula above gives x' = 5 - (0 - 10) = 15 and y' = 10 + (0 - 5) = 5.
    ExpectNear(toScene * glm::dvec4(0, 0, 0, 1), glm::dvec4(15, 5, 0, 1));
    ExpectNear(toScene * glm::dvec4(10, 0, 30, 1), glm::dvec4(15, 15, 30, 1));
    ExpectNear(toScene * glm::dvec4(0, 20, 0, 1), glm::dvec4(-5, 5, 0, 1));
    ExpectNear(toScene * glm::dvec4(10, 20, 30, 1), glm::dvec4(-5, 15, 30, 1));

    // The bounds are parallel to the scene axes and enclose the turned corners: the 20 mm side now
    // lies along x, from -5 to 15, and the 10 mm side along y, from 5 to 15.
    const vtkBoundingBox bounds = volume->ComputeBounds();
    double b[6];
    bounds.GetBounds(b);
    const double expected[6] = {-5, 15, 5, 15, 0, 30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], Epsilon) << "bound " << i;
    // ComputeBounds also stores its result. The stored copy is compared exactly, since it must be
    // the same numbers and not a second calculation.
    double kept[6];
    volume->GetWorldBounds().GetBounds(kept);
    EXPECT_EQ(std::vector<double>(kept, kept + 6), std::vector<double>(b, b + 6));
}

TEST(BasicVolumeTexturePlacement, TranslationAndScaleApplyAboutTheCentre) {
    auto volume = PlacedVolume();
    volume->SetLocalPlacement(LocalPlacement{.translation = glm::dvec4(1, 2, 3, 1), .scale = glm::dvec4(2, 1, 0.5, 1)});
    volume->RebuildTransform();
    const glm::dmat4 toScene = volume->GetInverseModelMatrix();
    // Scaling about the centre does not move the centre, so just the translation shows here: (5,
    // 10, 15) + (1, 2, 3).
    ExpectNear(toScene * glm::dvec4(5, 10, 15, 1), glm::dvec4(6, 12, 18, 1));
    // The corner lies (-5, -10, -15) from the centre. Scaled by (2, 1, 0.5) that is (-10, -10,
    // -7.5), which gives (-5, 0, 7.5) in the box, and the translation then adds (1, 2, 3)
    // unscaled.
    ExpectNear(toScene * glm::dvec4(0, 0, 0, 1), glm::dvec4(-4, 2, 10.5, 1));
}

TEST(BasicVolumeTexturePlacement, ModelMatrixAppliesFixedMatrixThenOriginThenTransform) {
    auto volume = PlacedVolume();
    // A fixed matrix that swaps x and y, and an origin of -(100, 200, 300).
    glm::dmat4 swap(0.0);
    // glm indexes the column first, so this entry sends x to y and the next one y to x.
    swap[0][1] = 1.0;
    swap[1][0] = 1.0;
    swap[2][2] = 1.0;
    swap[3][3] = 1.0;
    volume->SetFixedMatrix(swap);
    volume->SetOrigin(glm::dvec4(-100, -200, -300, 1));
    const glm::dvec4 scenePoint(101, 205, 310, 1);
    // The order in the test's name is that of the matrix product from left to right, so a point
    // meets the factors from the right. The origin first gives (101 - 100, 205 - 200, 310 - 300) =
    // (1, 5, 10), then the fixed matrix swaps x and y to (5, 1, 10). No local placement is set, so
    // the transform has no part in the numbers.
    ExpectNear(volume->GetModelMatrix() * scenePoint, glm::dvec4(5, 1, 10, 1));
    // Texture coordinates: the same point in units of the physical size.
    ExpectNear(volume->GetTextureMatrix() * scenePoint, glm::dvec4(0.5, 0.05, 1.0 / 3.0, 1));
    ExpectNear(volume->GetInverseModelMatrix() * glm::dvec4(5, 1, 10, 1), scenePoint);
    // Half of the physical size with a fourth component of 1; neither the origin nor the fixed
    // matrix enters into it.
    EXPECT_EQ(volume->GetHalfExtent(), glm::dvec4(5, 10, 15, 1));
}

TEST(BasicVolumeTexturePlacement, SetLocalTransformStoresAllFour) {
    auto volume = PlacedVolume();
    // The fourth argument is the origin. It is kept apart from the LocalPlacement and is read back
    // through GetOrigin, a difference that UpdateMatrices depends on.
    volume->SetLocalTransform(RotationZ(30), glm::dvec4(1, 2, 3, 1), glm::dvec4(2, 2, 2, 1), glm::dvec4(-1, -2, -3, 1));
    const LocalPlacement local = volume->GetLocalPlacement();
    EXPECT_EQ(local.rotation, RotationZ(30));
    EXPECT_EQ(local.translation, glm::dvec4(1, 2, 3, 1));
    EXPECT_EQ(local.scale, glm::dvec4(2, 2, 2, 1));
    EXPECT_EQ(volume->GetOrigin(), glm::dvec4(-1, -2, -3, 1));
}

TEST(BasicVolumeTexturePlacement, UpdateMatricesKeepsOriginAndDiscardsTheLocalPlacement) {
    // Framebuffers need a current OpenGL context, which has to exist before UpdateMatrices is
    // called.
    testsupport::TestWindow();
    // The window size is global state shared with other tests, so it is saved here and put back at
    // the end. The odd size of 64 x 48 lets the framebuffer checks below tell width from height.
    const std::int32_t width = GL::WindowWidth, height = GL::WindowHeight;
    GL::WindowWidth = 64;
    GL::WindowHeight = 48;
    auto volume = PlacedVolume();
    volume->SetLocalTransform(RotationZ(45), glm::dvec4(4, 5, 6, 1), glm::dvec4(3, 3, 3, 1), glm::dvec4(-7, -8, -9, 1));
    volume->RebuildTransform();
    // Makes sure there is a transform to discard; if it were the identity already, the check after
    // UpdateMatrices would prove nothing.
    ASSERT_NE(volume->GetTransform(), glm::dmat4(1.0));
    volume->UpdateMatrices();
    EXPECT_EQ(volume->GetTransform(), glm::dmat4(1.0));
    const LocalPlacement local = volume->GetLocalPlacement();
    EXPECT_EQ(local.rotation, glm::dmat4(1.0));
    EXPECT_EQ(local.translation, glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(local.scale, glm::dvec4(1, 1, 1, 1));
    // The origin passed with the placement survives the reset, while rotation, translation and
    // scale return to neutral values.
    EXPECT_EQ(volume->GetOrigin(), glm::dvec4(-7, -8, -9, 1));
    // The element framebuffer follows the window size.
    const std::shared_ptr<FrameBufferObject> framebuffer = Element::GetElementFBO();
    ASSERT_TRUE(framebuffer);
    EXPECT_EQ(framebuffer->name, "ElementFBO");
    EXPECT_EQ(framebuffer->count, 2);
    EXPECT_EQ(framebuffer->width, 64);
    EXPECT_EQ(framebuffer->height, 48);
    GL::WindowWidth = width;
    GL::WindowHeight = height;
}

TEST(BasicVolumeTextureBoundingBox, MadeOnceAsAFrameElementOfTheVolumesColour) {
    auto volume = PlacedVolume();
    volume->UpdateBoundingBox();
    Element* frame = volume->GetBoundingBoxElement();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "Bounding Box");
    EXPECT_EQ(frame->GetColor(), Color(128, 128, 255, 255));
    EXPECT_EQ(frame->GetParentUid(), Element::CustomParentUid);
    // Custom elements take uids below zero, which sets them apart from elements with positive
    // uids.
    EXPECT_LT(frame->GetUid(), 0);
    EXPECT_EQ(Element::Find(frame->GetUid()), frame);
    // Nobody shows a new frame, so it gets no tubes and stays out of the group.
    EXPECT_FALSE(frame->GetObjectLocked());
    EXPECT_EQ(volume->GetElementGroup().GetElementCount(), 0u);
    // A later change of size neither replaces the frame nor makes a second one: the same pointer
    // comes back.
    volume->SetPhysicalSize(glm::dvec3(50.0));
    volume->UpdateBoundingBox();
    EXPECT_EQ(volume->GetBoundingBoxElement(), frame);
}

TEST(BasicVolumeTextureBoundingBox, ShownFrameGetsTwelveTubesJoinsTheGroupAndIsListedAsShown) {
    auto volume = PlacedVolume();
    // The frame takes the next custom uid. An element already registered
    // and shown on the left under that uid stands for a frame whose display
    // flags are set when it is made.
    Element* shownFrame = Element::FindOrCreate(Element::CreateCustom("Probe")->GetUid() - 1);
    shownFrame->shownLeft = true;
    std::vector<ElementGroup*> groupChanges;
    int visibilityChanges = 0;
    // The lambdas capture local variables by reference, so the connections must end with the test.
    // scoped_connection disconnects when it goes out of scope.
    boost::signals2::scoped_connection groupConnection =
        ElementGroupChanged().connect([&](ElementGroup* g) { groupChanges.push_back(g); });
    boost::signals2::scoped_connection visibilityConnection =
        ElementVisibilityChanged().connect([&] { ++visibilityChanges; });

    volume->UpdateBoundingBox();
    Element* frame = volume->GetBoundingBoxElement();
    // Confirms that the uid was predicted correctly. Otherwise the frame would lack the display
    // flag and the checks below would fail for a misleading reason.
    ASSERT_EQ(frame, shownFrame);
    EXPECT_EQ(frame->GetName(), "Bounding Box");
    EXPECT_EQ(frame->GetParentUid(), Element::CustomParentUid);
    EXPECT_EQ(frame->GetColor(), Color(128, 128, 255, 255));

    // Twelve tubes of radius 0.5 around the physical box, as tool meshes.
    const ComplexObject::Pointer mesh = frame->GetObjectLocked();
    ASSERT_TRUE(mesh);
    // One tube serves as the measure. The edges are 10, 20 and 30 mm long, but the number of
    // points does not depend on the length, so the whole frame has twelve times as many.
    const auto oneTube = ComplexObject::MakeCylinder(glm::dvec3(0), glm::dvec3(0, 0, 30), 0.5);
    EXPECT_EQ(mesh->GetPointCount(), 12 * oneTube->GetPointCount());
    EXPECT_EQ(frame->GetKind(), Element::KindTool);
    double b[6];
    frame->GetBounds().GetBounds(b);
    // The tubes are centred on the edges of the box, so each side reaches one radius of 0.5
    // further out: 0 to 10 becomes -0.5 to 10.5.
    const double expected[6] = {-0.5, 10.5, -0.5, 20.5, -0.5, 30.5};
    // The tolerance is wide because a tube made of flat facets may stay slightly inside its true
    // radius.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], expected[i], 0.05) << "bound " << i;

    // In the volume's group, announced once; listed as shown with its own
    // sides kept, without a visibility signal.
    EXPECT_EQ(volume->GetElementGroup().GetElements().at(Element::CustomParentUid), std::vector<Element*>{frame});
    EXPECT_EQ(groupChanges, std::vector<ElementGroup*>{&volume->GetElementGroup()});
    const std::vector<Element*> shown = Element::GetShownList();
    // Counting, rather than just searching, also catches a frame that was listed twice.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), frame), 1);
    EXPECT_TRUE(frame->shownLeft);
    EXPECT_FALSE(frame->shownRight);
    EXPECT_EQ(visibilityChanges, 0);

    // Made once: a second call changes nothing.
    volume->SetPhysicalSize(glm::dvec3(50.0));
    volume->UpdateBoundingBox();
    EXPECT_EQ(volume->GetBoundingBoxElement(), frame);
    // The same mesh object, so the tubes keep the old size although the volume has grown to 50 mm.
    EXPECT_EQ(frame->GetObjectLocked(), mesh);
    EXPECT_EQ(groupChanges.size(), 1u);
}

TEST(BasicVolumeTextureBoundingBox, VolumeWithoutSizeGetsNoFrame) {
    BasicVolumeTexture volume("");
    // A box without extent has no edges to draw. The getter then returns null, so its users have
    // to check for that.
    volume.SetPhysicalSize(glm::dvec3(0.0));
    volume.UpdateBoundingBox();
    EXPECT_EQ(volume.GetBoundingBoxElement(), nullptr);
}

TEST(BasicVolumeTextureCopy, CopiesPlacementButNotValuesOrName) {
    auto source = PlacedVolume();
    source->SetLocalTransform(RotationZ(10), glm::dvec4(1, 1, 1, 1), glm::dvec4(2, 2, 2, 1), glm::dvec4(-3, -3, -3, 1));
    source->SetStoredTriples({glm::dvec3(1), glm::dvec3(2), glm::dvec3(3)});
    source->SetFixedMatrix(RotationZ(90));
    // Without this the source's transform might still be the identity, and the comparison of the
    // transforms below would hold even if nothing were copied.
    source->RebuildTransform();
    // Threshold and name are set away from their defaults, so the final two checks would notice if
    // either were copied along.
    source->lowerThreshold = 0.4f;
    source->name = "Source";
    BasicVolumeTexture target("");
    BasicVolumeTexture::CopyPropertiesFrom(&target, source);
    EXPECT_EQ(target.GetOrigin(), source->GetOrigin());
    EXPECT_EQ(target.GetLocalPlacement().rotation, source->GetLocalPlacement().rotation);
    EXPECT_EQ(target.GetLocalPlacement().translation, source->GetLocalPlacement().translation);
    EXPECT_EQ(target.GetLocalPlacement().scale, source->GetLocalPlacement().scale);
    EXPECT_EQ(target.GetStoredTriples(), source->GetStoredTriples());
    EXPECT_EQ(target.GetTransform(), source->GetTransform());
    EXPECT_EQ(target.GetFixedMatrix(), source->GetFixedMatrix());
    EXPECT_EQ(target.lowerThreshold, 0.01f);
    EXPECT_TRUE(target.name.empty());
}

std::shared_ptr<BasicVolumeTexture> SourceVolume() {
    auto volume = std::make_shared<BasicVolumeTexture>("CT");
    volume->name = "CT";
    volume->dimensions = {4, 2, 2};
    volume->spacing = glm::dvec3(0.5, 1.0, 2.0);
    volume->internalFormat = GL_R32F;
    volume->pixelType = GL_HALF_FLOAT;
    volume->levelCount = 4096;
    volume->SetOrigin(glm::dvec4(-1, -2, -3, 1));
    volume->AllocateVoxels();
    // Sixteen distinct values from 0 to 15/16. Sixteenths are exact in a float, so copies can be
    // compared with ==.
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = float(i) / 16.0f;
    return volume;
}

TEST(BasicVolumeTextureDerived, KeepsFormatAndGridAndTakesTheScalarProgram) {
    auto source = SourceVolume();
    // An internal format of 0 means that the source's formats are kept, and false means that no
    // voxels are copied. The suffix is joined to the source's name with a space, and the element
    // group takes the joined name as well.
    auto derived = source->MakeDerived("Smoothed", 0, false);
    EXPECT_EQ(derived->name, "CT Smoothed");
    EXPECT_EQ(derived->GetElementGroup().GetName(), "CT Smoothed");
    EXPECT_EQ(derived->internalFormat, GLenum(GL_R32F));
    EXPECT_EQ(derived->pixelFormat, GLenum(GL_RED));
    EXPECT_EQ(derived->pixelType, GLenum(GL_HALF_FLOAT));
    EXPECT_EQ(derived->programIndex, BasicVolumeTexture::ScalarProgram);
    // The level count is not inherited: the source has 4096, the derived volume starts with 1.
    EXPECT_EQ(derived->levelCount, 1);
    EXPECT_EQ(derived->dimensions, source->dimensions);
    EXPECT_EQ(derived->spacing, source->spacing);
    EXPECT_EQ(derived->GetOrigin(), source->GetOrigin());
    EXPECT_TRUE(derived->voxels.empty());
    EXPECT_EQ(source->MakeDerived("Copy", 0, true)->voxels, source->voxels);
}

TEST(BasicVolumeTextureDerived, SeveralComponentsTakeTheMultiComponentProgram) {
    auto source = SourceVolume();
    // A given internal format replaces the source's. The pixel format and the program follow from
    // its number of components: four give GL_RGBA, two give GL_RG, and both need the
    // multi-component program.
    auto vectors = source->MakeDerived("Gradient", GL_RGBA32F, false);
    EXPECT_EQ(vectors->internalFormat, GLenum(GL_RGBA32F));
    EXPECT_EQ(vectors->pixelFormat, GLenum(GL_RGBA));
    EXPECT_EQ(vectors->programIndex, BasicVolumeTexture::MultiComponentProgram);
    auto pairs = source->MakeDerived("Pairs", GL_RG8, false);
    EXPECT_EQ(pairs->pixelFormat, GLenum(GL_RG));
    EXPECT_EQ(pairs->programIndex, BasicVolumeTexture::MultiComponentProgram);
}

TEST(BasicVolumeTextureDerived, ResizedKeepsThePhysicalSizeWithoutVoxels) {
    auto source = SourceVolume();
    auto resized = source->MakeDerivedResized("Half", glm::ivec3(2, 4, 1));
    EXPECT_EQ(resized->dimensions, glm::ivec3(2, 4, 1));
    // The source measures 4 x 0.5, 2 x 1 and 2 x 2 mm, that is 2, 2 and 4 mm. Divided by the new
    // dimensions 2, 4 and 1 this gives spacings of 1, 0.5 and 4.
    EXPECT_EQ(resized->spacing, glm::dvec3(1.0, 0.5, 4.0));
    EXPECT_EQ(resized->internalFormat, GLenum(GL_R32F));
    EXPECT_EQ(resized->pixelFormat, GLenum(GL_RED));
    EXPECT_EQ(resized->pixelType, GLenum(GL_HALF_FLOAT));
    EXPECT_EQ(resized->programIndex, BasicVolumeTexture::ScalarProgram);
    EXPECT_TRUE(resized->voxels.empty());
}

TEST(BasicVolumeTextureDerived, SourceNotOwnedBySharedPointerThrows) {
    // The derived volume is made with a shared pointer to its source, which a volume on the stack
    // cannot supply. That holds even when no voxels are to be copied, so volumes have to be
    // created with make_shared before anything is derived from them.
    BasicVolumeTexture loose("");
    EXPECT_THROW(loose.MakeDerived("x", 0, true), std::bad_weak_ptr);
    EXPECT_THROW(loose.MakeDerivedResized("x", glm::ivec3(1)), std::bad_weak_ptr);
}

TEST(BasicVolumeTextureDerived, MaskedCopyClearsVoxelsWhereTheMaskIsLow) {
    testsupport::TestWindow();
    auto source = SourceVolume();
    // The texture below is registered under "Mask3D " followed by this name, which differs from
    // the "CT" of the other tests.
    source->name = "MaskedSource";
    ASSERT_EQ(TextureManager::Instance().Allocate("Mask3D MaskedSource", 3), TextureResult::Done);
    source->maskTexture = TextureManager::Instance().Get("Mask3D MaskedSource");
    std::vector<std::uint8_t> mask(source->voxels.size(), 255);
    // The limit lies at half of the byte range: 127 / 255 is about 0.498 and clears the voxel, 128
    // / 255 is about 0.502 and keeps it.
    mask[1] = 127;
    mask[2] = 128;
    mask[15] = 0;
    ASSERT_EQ(source->maskTexture->Upload3D(mask.data(), 4, 4, 2, 2, GL_UNSIGNED_BYTE, GL_RED, GL_R8),
              TextureResult::Done);

    auto masked = source->MakeMasked("Masked");
    // Voxels 1 and 15 hold 1/16 and 15/16 in the source, so clearing them is visible. Voxel 0 is
    // zero anyway and could not show a difference.
    VoxelVector expected = source->voxels;
    expected[1] = 0.0f;
    expected[15] = 0.0f;
    EXPECT_EQ(masked->voxels, expected);
    EXPECT_EQ(masked->internalFormat, source->internalFormat);
    EXPECT_EQ(masked->name, "MaskedSource Masked");
    source.reset();
}

TEST(BasicVolumeTextureDerived, WithoutMaskTextureTheMaskedCopyKeepsEveryVoxel) {
    auto source = SourceVolume();
    // A missing mask is no error: the result is a plain copy.
    EXPECT_EQ(source->MakeMasked("Masked")->voxels, source->voxels);
}

TEST(BasicVolumeTextureRescale, RescalesToUnitRangeAndRecordsTheNewRange) {
    BasicVolumeTexture volume("");
    volume.dimensions = {3, 1, 1};
    volume.voxels = {-10.0f, 0.0f, 30.0f};
    // Remembered so that the test can show that the values are rewritten in place, without a new
    // buffer.
    const float* memory = volume.voxels.data();
    volume.RescaleIntensity();
    // The range is 30 - (-10) = 40, so 0 becomes (0 + 10) / 40 = 0.25 while the ends become 0 and
    // 1.
    EXPECT_EQ(volume.voxels, (VoxelVector{0.0f, 0.25f, 1.0f}));
    EXPECT_EQ(volume.voxels.data(), memory);
    EXPECT_EQ(volume.dataMinimum, 0.0);
    EXPECT_EQ(volume.dataMaximum, 1.0);
    EXPECT_EQ(volume.levelCount, 1);
}

TEST(BasicVolumeTextureRescale, EqualVoxelsGive2048Levels) {
    BasicVolumeTexture volume("");
    volume.dimensions = {2, 2, 1};
    volume.voxels = {5.0f, 5.0f, 5.0f, 5.0f};
    volume.RescaleIntensity();
    // Equal voxels leave no width to divide by, so the level count takes a fixed 2048. Minimum and
    // maximum stay equal, which is the case in which ToFraction gives no finite result.
    EXPECT_EQ(volume.levelCount, 2048);
    EXPECT_EQ(volume.dataMinimum, volume.dataMaximum);
}

TEST(BasicVolumeTextureRescale, EmptyVolumeIsLeftAsItIs) {
    BasicVolumeTexture volume("");
    volume.dataMinimum = -5.0;
    volume.dataMaximum = 7.0;
    // Without voxels there is no smallest or largest value to find, so range and level count keep
    // what they held before.
    volume.RescaleIntensity();
    EXPECT_TRUE(volume.voxels.empty());
    EXPECT_EQ(volume.dataMinimum, -5.0);
    EXPECT_EQ(volume.dataMaximum, 7.0);
    EXPECT_EQ(volume.levelCount, 65535);
}

TEST(BasicVolumeTextureProtector, HoldsTheVolumeWithoutKeepingItAlive) {
    BasicVolumeTextureProtector protector;
    EXPECT_FALSE(protector.GetTexture());
    auto volume = std::make_shared<BasicVolumeTexture>("");
    protector.SetTexture(volume);
    EXPECT_EQ(protector.GetTexture(), volume);
    // This drops the last owner. The protector then returns null instead of a dangling pointer, so
    // whoever asks for the texture must check the result and hold it while using it.
    volume.reset();
    EXPECT_FALSE(protector.GetTexture());
}

TEST(BasicVolumeTextureShowHide, TogglesTheHiddenFlag) {
    BasicVolumeTexture volume("");
    volume.Hide();
    EXPECT_TRUE(volume.hidden);
    volume.Show();
    EXPECT_FALSE(volume.hidden);
}

}  // namespace
