// The document's frame read back from the window: each layer a colour of
// its own over overlapping rectangles, so the pixel in an overlap tells
// which layer came later. The capture picture (never in a remote session),
// the overlay picture below the scene or over the GUI (not drawn without a
// texture; its dark texels transparent), the scene only while the controls
// form's "Button2D" is enabled, the GUI over all but an overlay on top; and
// the VR mirror view instead of everything; and over either, while the
// headset has lost tracking, the notice that says so.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/document/DocumentSceneFixture.h"
#include "capture/input/CaptureBase.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/overlay/OverlayImportForm.h"
#include "vr/input/Interaction3D.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/sim/StandInControl.h"

using documenttest::DocumentScene;
using testsupport::Rgba;

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Pairwise, these colours differ by at least 20 in some channel, far beyond the tolerance of 2 or
// 3, so a pixel can match just one of them. kOverlay and kGui, for example, share green and blue
// but differ by 180 in red.
constexpr Rgb kClear{20, 20, 20};
constexpr Rgb kCapture{220, 40, 40};
constexpr Rgb kOverlay{40, 220, 40};
constexpr Rgb kScene{40, 40, 220};
constexpr Rgb kGui{220, 220, 40};

::testing::AssertionResult IsColour(const Rgba& actual, Rgb expected, int tolerance = 2) {
    // Both differences are taken as int, so they cannot wrap as bytes would. The bound is
    // inclusive: with a tolerance of 2, an expected 40 accepts 38 to 42. Alpha is not compared.
    const auto near = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    // The casts to int print numbers; a std::uint8_t streamed directly would print as a character.
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ")";
}

// A rectangle in window pixels, y down, in the window projection.
void FillWindowRect(int x0, int y0, int x1, int y1, Rgb colour) {
    // The modelview matrix is overwritten without a push, and texturing, the current colour and
    // the matrix mode are left as set here. Texturing has to be off, or a texture still bound from
    // another layer would tint the rectangle. glColor3ub sets alpha to full, so blending does not
    // mix the colour with what lies below.
    GL::SetWindowProjection2D();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor3ub(colour.r, colour.g, colour.b);
    glRecti(x0, y0, x1, y1);
}

// The capture card stand-in: its picture is a rectangle.
class PictureSource : public CaptureBase {
public:
    bool StartCapture() override { return true; }
    void DrawPicture() override {
        // Counts the calls, so a test can tell a picture that was never drawn from one that was
        // drawn and then covered.
        ++drawn;
        FillWindowRect(20, 20, 120, 120, kCapture);
    }
    int drawn = 0;
};

// A 2 x 2 RGBA texture made for the test and given up with its last copy.
std::shared_ptr<TextureHandle> MakeTexture(const char* name, const std::array<std::uint8_t, 16>& texels) {
    // Nearest filtering keeps the four texels as solid blocks, so a pixel inside a block has
    // exactly that texel's colour.
    TextureManager& manager = TextureManager::Instance();
    static_cast<void>(manager.Allocate(name, 2));
    std::unique_ptr<TextureHandle> handle = manager.Get(name);
    static_cast<void>(handle->Upload2D(texels.data(), 4, 2, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_NEAREST,
                                       GL_CLAMP_TO_EDGE));
    // TextureManager::Release takes the unique_ptr itself, so the deleter wraps the raw pointer in
    // one again before handing it over. The texture therefore goes back to the manager when the
    // last shared copy is dropped, which should happen while the GL context is still current.
    return std::shared_ptr<TextureHandle>(handle.release(), [](TextureHandle* h) {
        std::unique_ptr<TextureHandle> owned(h);
        TextureManager::Instance().Release(owned);
    });
}

// Each layer gets a square that partly overlaps the next one's: capture 20 to 120, overlay 70 to
// 170, scene 120 to 220 and GUI 190 to 250, on both axes. The probe points further down depend on
// these ranges, so moving a square means checking them again.
class DocumentLayers : public DocumentScene {
protected:
    void SetUp() override {
        DocumentScene::SetUp();
        // Drops any GUI framebuffer an earlier test left behind, so the first frame here starts
        // without its contents.
        HeadControl::ReleaseGuiFramebuffer();
        SetEmulateThinClient(false);
        capture = std::make_shared<PictureSource>();
        ActiveCaptureDevice.Set(capture);
        document->ShowCaptureOverlay = true;

        // The overlay: green, centred on (120, 120) pixels, 100 x 100.
        const std::array<std::uint8_t, 16> green{kOverlay.r, kOverlay.g, kOverlay.b, 255, kOverlay.r, kOverlay.g,
                                                  kOverlay.b, 255, kOverlay.r, kOverlay.g, kOverlay.b, 255,
                                                  kOverlay.r, kOverlay.g, kOverlay.b, 255};
        UseOverlay(MakeTexture("DocumentLayersGreen", green));

        // The draw callback replaces the scene's picture with a flat square, while synk->draws
        // tells the tests whether the scene was asked to draw at all.
        AddSynk(true)->draw = [] { FillWindowRect(120, 120, 220, 220, kScene); };
        document->SceneInput = true;
        opacity = AddForm(TheOpacityForm, "OpacityForm", true);
        // The control is found through its name and its parent form, and the tests switch the
        // scene off by disabling it, so neither the name nor the AddChild below may change.
        axialView = std::make_shared<Control>("Button2D", 0, 0, 10, 10);
        opacity->AddChild(axialView);

        // The GUI: a form over the scene's lower right.
        auto gui = std::make_shared<Control>("GuiBox", 190, 190, 60, 60);
        document->AddChild(gui);
        gui->drawBackground = true;
        gui->backgroundColor = Color(kGui.r, kGui.g, kGui.b);
    }

    void TearDown() override {
        // The capture device, the remote session switch and the VR wrapper are global and would
        // leak into the next test. The overlay settings and the wrapper can hold the last
        // reference to GL textures, so they are let go before the base class tears down.
        ActiveCaptureDevice.Set(nullptr);
        SetEmulateThinClient(false);
        SetVRWrapper(nullptr);
        document->Overlay.Set(OverlaySettings());
        HeadControl::ReleaseGuiFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DocumentScene::TearDown();
    }

    void UseOverlay(std::shared_ptr<TextureHandle> texture, bool onTop = false) {
        document->Overlay.Update([&](OverlaySettings& o) {
            // The texture is moved in, so the settings take over this reference. Centre 120 and
            // size 100 give the square from 70 to 170.
            o.OverlayImage = std::move(texture);
            o.OverlayCenterX = 120;
            o.OverlayCenterY = 120;
            o.OverlayWidth = 100;
            o.OverlayHeight = 100;
            o.OverlayOnTop = onTop;
        });
    }

    // The main loop's frame around the document.
    void DrawFrame(const char* picture) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Blending is switched on here because the overlay and the mirror rely on alpha, and
        // FillWindowRect does not set it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        // Taken before Update so that the check after Draw covers both calls. It is an EXPECT, so
        // the picture is still saved when the counts differ.
        const std::int32_t pushes = GL::MatrixPushCount;
        document->Update();
        GL::ApplyCellViewport();
        document->Draw();
        glFinish();
        EXPECT_EQ(GL::MatrixPushCount, pushes) << "every push popped";
        // The buffers are not swapped, so the finished frame is still in the back buffer, where
        // the tests read their pixels after this returns.
        glReadBuffer(GL_BACK);
        SaveWindowPng(picture);
    }

    std::shared_ptr<PictureSource> capture;
    std::shared_ptr<Control> opacity;
    std::shared_ptr<Control> axialView;
};

// Inside one rectangle only, and in each overlap.
// The window is 256 x 256 pixels.
constexpr int kCaptureOnly[2] = {30, 30};
// Inside the capture (to 120) and the overlay (from 70), but short of the scene, which starts at
// 120.
constexpr int kCaptureAndOverlay[2] = {100, 100};
// Inside the overlay in both places the tests put it: 70 to 170 when centred on 120, and 140 to
// 240 when centred on 190.
constexpr int kOverlayAndScene[2] = {145, 145};
// Right of the overlay's edge at 170 and above the GUI's top at 190.
constexpr int kSceneOnly[2] = {200, 130};
// Outside the overlay while it is centred on 120, but inside it once a test moves the centre to
// 190.
constexpr int kSceneAndGui[2] = {200, 200};
constexpr int kOutside[2] = {240, 20};

Rgba At(const int (&p)[2]) {
    // glReadPixels counts rows from the bottom while the points count from the top, so in a window
    // 256 high y 30 becomes row 225.
    const std::vector<std::uint8_t> rgba = testsupport::ReadPixelsRGBA(p[0], GL::WindowHeight - 1 - p[1], 1, 1);
    return Rgba{rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace

TEST_F(DocumentLayers, CaptureThenOverlayThenSceneThenGui) {
    // One frame settles the whole order, since each overlap compares two neighbouring layers. The
    // capture-only point shows that the capture picture was drawn and not merely hidden.
    DrawFrame("document-layers-overlay-below.png");
    EXPECT_TRUE(IsColour(At(kCaptureOnly), kCapture));
    EXPECT_TRUE(IsColour(At(kCaptureAndOverlay), kOverlay)) << "the overlay over the capture picture";
    EXPECT_TRUE(IsColour(At(kOverlayAndScene), kScene)) << "the scene over the overlay below it";
    EXPECT_TRUE(IsColour(At(kSceneAndGui), kGui)) << "the GUI over the scene";
    EXPECT_TRUE(IsColour(At(kOutside), kClear));
}

TEST_F(DocumentLayers, AnOverlayOnTopLiesOverTheSceneAndTheGui) {
    // Moving the centre to 190 stretches the overlay over 140 to 240, so it reaches the GUI as
    // well as the scene. The texture and size from SetUp stay as they are.
    document->Overlay.Update([](OverlaySettings& o) {
        o.OverlayOnTop = true;
        o.OverlayCenterX = 190;
        o.OverlayCenterY = 190;
    });
    DrawFrame("document-layers-overlay-above.png");
    EXPECT_TRUE(IsColour(At(kOverlayAndScene), kOverlay)) << "the overlay over the scene";
    EXPECT_TRUE(IsColour(At(kSceneAndGui), kOverlay)) << "the overlay over the GUI";
}

// The overlay import's "Below" toggle, as the user presses it, decides
// whether the overlay lies under a form it overlaps or over it.
TEST_F(DocumentLayers, TheOverlayImportsBelowToggleChoosesUnderOrOverAForm) {
    // The test does not add this form to the document, so its 300 x 300 area is not part of the
    // picture; just its toggle is used.
    const auto overlayForm = std::make_shared<OverlayImportForm>("OverlayImportForm", 0, 0, 300, 300);
    document->Overlay.Update([](OverlaySettings& o) {
        o.OverlayCenterX = 190;
        o.OverlayCenterY = 190;
    });
    // Asserted because the click below flips the state: from another start, both pictures would
    // mean the opposite.
    ASSERT_TRUE(overlayForm->buttonOnTop->IsChecked()) << "below at first";
    DrawFrame("document-layers-overlay-below-form.png");
    EXPECT_TRUE(IsColour(At(kSceneAndGui), kGui)) << "checked: the form over the overlay";

    MouseEventArgs click;
    overlayForm->buttonOnTop->OnLeftClick(click);
    EXPECT_FALSE(overlayForm->buttonOnTop->IsChecked());
    DrawFrame("document-layers-overlay-over-form.png");
    EXPECT_TRUE(IsColour(At(kSceneAndGui), kOverlay)) << "unchecked: the overlay over the form";
}

TEST_F(DocumentLayers, ADisabledAxialViewButtonGivesNoScene) {
    axialView->disabled = true;
    DrawFrame("document-layers-no-scene.png");
    // A count of 0 shows the scene was skipped, not drawn and then covered. The overlay's pixel
    // below, which the scene would otherwise hide, shows that the other layers went on.
    EXPECT_EQ(synk->draws, 0);
    EXPECT_TRUE(IsColour(At(kSceneOnly), kClear));
    EXPECT_TRUE(IsColour(At(kOverlayAndScene), kOverlay));
}

TEST_F(DocumentLayers, ARemoteSessionHasNoCapturePicture) {
    // The capture device and ShowCaptureOverlay stay set, so the remote session is the one thing
    // that can keep the picture away.
    SetEmulateThinClient(true);
    DrawFrame("document-layers-remote.png");
    EXPECT_EQ(capture->drawn, 0);
    EXPECT_TRUE(IsColour(At(kCaptureOnly), kClear));
    EXPECT_TRUE(IsColour(At(kSceneOnly), kScene)) << "the rest of the frame is drawn";
}

TEST_F(DocumentLayers, AnOverlayWithoutTextureIsNotDrawn) {
    UseOverlay(std::shared_ptr<TextureHandle>(TextureManager::Instance().Get("NoSuchOverlayPicture")));
    DrawFrame("document-layers-no-overlay.png");
    EXPECT_TRUE(IsColour(At(kCaptureAndOverlay), kCapture));
}

TEST_F(DocumentLayers, DarkTexelsOfTheOverlayAreTransparent) {
    // Left column black, right column green: the quad's left half (x 70
    // to 120) shows what lies below it.
    const std::array<std::uint8_t, 16> halfDark{0, 0, 0, 255, kOverlay.r, kOverlay.g, kOverlay.b, 255,
                                                0, 0, 0, 255, kOverlay.r, kOverlay.g, kOverlay.b, 255};
    // The dark texels have alpha 255, so it is their darkness and not their alpha that makes them
    // transparent. Both rows are alike, so the result does not depend on which way up the texture
    // is drawn. The green probe at (150, 100) lies above the scene, which starts at y 120.
    UseOverlay(MakeTexture("DocumentLayersHalfDark", halfDark));
    DrawFrame("document-layers-dark-texels.png");
    EXPECT_TRUE(IsColour(At(kCaptureAndOverlay), kCapture)) << "dark texel over the capture picture";
    EXPECT_TRUE(IsColour(WindowPixel(150, 100), kOverlay)) << "green texel";
}

namespace {

// The headset stand-in: four textures of its own.
class MirrorWrapper : public VRWrapperBase {
public:
    explicit MirrorWrapper(int renderHeight) : renderHeight_(renderHeight) {
        // -2: red, opaque at alpha 128; -1: green; 0 (left eye): four rows,
        // blue, green, green, blue from the bottom.
        textures_[0] = Make(1, 1, {200, 30, 30, 128});
        textures_[1] = Make(1, 1, {30, 200, 30, 255});
        textures_[2] = Make(1, 4, {30, 30, 200, 255, 30, 200, 30, 255, 30, 200, 30, 255, 30, 30, 200, 255});
    }
    // Needs a current GL context, so the last reference has to go before the window does.
    ~MirrorWrapper() override { glDeleteTextures(3, textures_.data()); }
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override {}
    // Index -2 maps to slot 0 and -1 to slot 1, while 0 and above share slot 2, so both eyes show
    // the same texture. Anything below -2 would read outside the array.
    unsigned GetEyeTexture(int index) const override { return index < 0 ? textures_[index + 2] : textures_[2]; }
    std::pair<int, int> GetRenderSize() const override { return {1, renderHeight_}; }

    GLuint Texture(int index) const { return textures_[index + 2]; }

private:
    static GLuint Make(int w, int h, std::vector<std::uint8_t> texels) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // No mipmaps are uploaded, and OpenGL's default minifying filter needs them; without this
        // setting the texture would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    std::array<GLuint, 3> textures_{};
    int renderHeight_;
};

}  // namespace

TEST_F(DocumentLayers, TheVRMirrorWithoutAWrapperDrawsNothingOfTheDocument) {
    document->VRMirror = true;
    DrawFrame("document-vr-mirror-empty.png");
    for (const auto* p : {&kCaptureOnly, &kOverlayAndScene, &kSceneAndGui}) EXPECT_TRUE(IsColour(At(*p), kClear));
    // The counters rule out layers that were drawn and then cleared away, which the pixels alone
    // could not show.
    EXPECT_EQ(capture->drawn, 0);
    EXPECT_EQ(synk->draws, 0);
}

TEST_F(DocumentLayers, TheVRMirrorShowsTheFourQuadsAlphaAsGreyAndTheMiddleBand) {
    // A render height as high as the window puts t from 0.25 to 0.75 on
    // the lower-right quarter: only the two green middle rows.
    auto wrapper = std::make_shared<MirrorWrapper>(GL::WindowHeight);
    // Each of the four rows takes a quarter of t, so 0.25 to 0.75 leaves out the blue first and
    // last rows. The probes near the top and bottom of that quarter would turn blue if more of the
    // texture were shown.
    SetVRWrapper(wrapper);
    document->VRMirror = true;
    DrawFrame("document-vr-mirror.png");
    const int w = GL::WindowWidth, h = GL::WindowHeight;
    // Red at alpha 128 over the clear colour.
    const Rgb blended{std::uint8_t((200 * 128 + kClear.r * 127) / 255), std::uint8_t((30 * 128 + kClear.g * 127) / 255),
                      std::uint8_t((30 * 128 + kClear.b * 127) / 255)};
    // The blend comes to (110, 25, 25): red is (200 * 128 + 20 * 127) / 255 = 110, green and blue
    // (30 * 128 + 20 * 127) / 255 = 25. The wider tolerance leaves room for rounding.
    EXPECT_TRUE(IsColour(WindowPixel(w / 4, h / 4), blended, 3)) << "eye texture -2";
    // A plain 128 means the grey is written opaque; blended with its own alpha over the clear
    // colour it would come out near 74.
    EXPECT_TRUE(IsColour(WindowPixel(3 * w / 4, h / 4), Rgb{128, 128, 128}, 2)) << "its alpha as grey";
    EXPECT_TRUE(IsColour(WindowPixel(w / 4, 3 * h / 4), Rgb{30, 200, 30})) << "eye texture -1";
    for (const int y : {h / 2 + 2, 3 * h / 4, h - 3})
        EXPECT_TRUE(IsColour(WindowPixel(3 * w / 4, y), Rgb{30, 200, 30})) << "the middle band at y " << y;
    // The swizzle belongs to the texture object and outlasts the frame, so one left on alpha would
    // turn the red quad grey the next time the mirror is drawn.
    GLint swizzle[4] = {};
    glBindTexture(GL_TEXTURE_2D, wrapper->Texture(-2));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<GLint>(swizzle, swizzle + 4), (std::vector<GLint>{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}))
        << "the swizzle set back";
    EXPECT_EQ(synk->draws, 0) << "nothing else";
}

TEST_F(DocumentLayers, AHeadsetThatLostTrackingIsNamedOnTheDesktopAndOverTheMirror) {
    // The notice's box colour; no layer of this test draws it.
    constexpr Rgb kNotice{170, 30, 30};
    // Counts over the whole window, so the test does not depend on where the notice is placed.
    const auto noticePixels = [&](const char* picture) {
        DrawFrame(picture);
        const std::vector<std::uint8_t> rgba = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        int count = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            count += IsColour(Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}, kNotice, 2) ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(DefaultFont) << "the notice is drawn with the program's font";
    // The simulated runtime is shared by the process, so settings from earlier tests are cleared
    // before the script gives it a single headset as device 0.
    vr::sim::Control().Reset();
    ASSERT_TRUE(vr::sim::Control().Load("device 0 hmd\npacing immediate\n"));
    vr::EVRInitError error = vr::VRInitError_None;
    ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
    SetVRWrapper(std::make_shared<MirrorWrapper>(GL::WindowHeight));
    // One registry serves all the passes below, so state it keeps carries over from one pass to
    // the next, as between successive passes of a running program.
    Interaction3D registry;
    const auto trackedThenPass = [&](bool tracked) {
        vr::sim::Control().SetTrackingResult(
            0, tracked ? vr::TrackingResult_Running_OK : vr::TrackingResult_Running_OutOfRange, tracked);
        // A new tracking result takes effect through an input pass, so each change is followed by
        // one before the next frame. A failed ASSERT here leaves just the lambda; the test itself
        // carries on.
        ASSERT_TRUE(RunVRInputPass(registry, VRInputTargets{}));
    };
    // Each mode runs tracked, lost, tracked. The first count of 0 shows that nothing else has the
    // notice's colour, and the last that the notice goes away again.
    for (const bool mirror : {false, true}) {
        document->VRMirror = mirror;
        const std::string mode = mirror ? "mirror" : "desktop";
        trackedThenPass(true);
        EXPECT_EQ(noticePixels("document-headset-tracked.png"), 0) << mode;
        trackedThenPass(false);
        EXPECT_GT(noticePixels("document-headset-lost.png"), 100) << mode << ": the notice's box";
        EXPECT_EQ(GLDocument::HeadsetNoticeText(), String("Headset lost tracking"));
        trackedThenPass(true);
        EXPECT_EQ(noticePixels("document-headset-found.png"), 0) << mode << ": tracked again";
    }
    // Without a headset nothing is lost.
    trackedThenPass(false);
    // Tracking is still lost at this point, so the count of 0 below comes from the missing wrapper
    // and not from a headset found again.
    SetVRWrapper(nullptr);
    document->VRMirror = false;
    EXPECT_EQ(noticePixels("document-headset-gone.png"), 0);
    // Leaves the last pass with a tracked headset before the runtime shuts down, so no lost state
    // is carried into later tests.
    trackedThenPass(true);
    vr::VR_Shutdown();
    vr::sim::Control().Reset();
}
