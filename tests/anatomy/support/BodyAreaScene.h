#pragma once
// The rendering tests' scene: the tiny phantom's area 1 set up from its
// definition in a 256 x 256 window, its bitmap series (BMPSet) as the scan
// set, structures from its mesh archive, and the window read back after a
// frame (saved as a PNG for a person to look at).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/LabelFont.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "anatomy/support/MeshArchiveFiles.h"
#include "anatomy/support/PhantomManifest.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SuiteShaders.h"

namespace bodyareascene {

constexpr int Side = 256;
// The tiny phantom's head: 128 x 128 x 64 in slices of 4, scans on the odd ones.
const bodyareatest::Definition Head{1, 1, 16, 4.0, {128.0, 128.0, 64.0}, {1, 3, 5, 7, 9, 11, 13, 15}};
constexpr std::int32_t BrainUid = 2000201;
constexpr std::int32_t CordUid = 2000206;

// One read-back window, bottom row first as GL gives it; pixels are
// addressed with the row counted from the top, as the window shows them.
struct Picture {
    std::vector<std::uint8_t> rgba;
    Color At(int column, int rowFromTop) const {
        const std::size_t i = (std::size_t(Side - 1 - rowFromTop) * Side + std::size_t(column)) * 4;
        return Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    bool Lit(int column, int rowFromTop) const {
        const Color c = At(column, rowFromTop);
        return c.r > 16 || c.g > 16 || c.b > 16;
    }
};

inline bool Near(const Color& a, const Color& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// The manifest's colour of a structure.
inline Color ColourOf(std::int32_t uid) {
    for (const auto& [key, s] : phantom::Manifest().get_child("structures")) {
        if (s.get<int>("uid") != uid) continue;
        std::vector<int> c;
        for (const auto& [k, v] : s.get_child("colour")) c.push_back(v.get_value<int>());
        return Color(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255);
    }
    return Color();
}

class BodyAreaScene : public bodyareatest::BodyAreaFixture {
protected:
    static void SetUpTestSuite() { shaders.Load(); }
    static void TearDownTestSuite() { shaders.Release(); }

    void SetUp() override {
        BodyAreaFixture::SetUp();
        shaders.MakeCurrent();
        savedWidth = GL::WindowWidth;
        savedHeight = GL::WindowHeight;
        GL::ResizeWindow(Side, Side);
        GL::SelectViewportCell(0);
        GL::DefaultFramebuffer = 0;
        GL::DefaultDrawBuffer = GL_BACK;
        MakeLabelFont();
        SetUpFrom(Head);
        // The picture at one pixel a unit, the world's origin (the extent's
        // centre) on pixel (128, 128): a pixel is T + E/2 + f w.
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.Enabled2D = true;
            s.Enabled3D = false;
            s.Zoom2D = glm::vec3(0.5f, 0.5f, 1.0f);
            s.Translate2D = glm::dvec2(64.0, 64.0);
            s.Opacity2DBezierLeft = s.Opacity2DBezierRight = 1.0f;
        });
        // Through the brain's centre, template (64, 64, 40).
        area->SetClickPosition(glm::dvec4(0.0, 0.0, 8.0, 1.0));
    }

    void TearDown() override {
        BodyArea::SetPresentationFormShown(false);
        GL::EyeSeparation = 0.0f;
        for (Element* element : made) {
            Element::SetVisible(element, {.left = false, .right = false});
            Element::DetachObject(element);
        }
        if (scans) scans->RemoveAll();
        scans.reset();
        RenderTaskQueue::RunAll();
        GL::ResizeWindow(savedWidth == 0 ? Side : savedWidth, savedHeight == 0 ? Side : savedHeight);
        BodyAreaFixture::TearDown();
    }

    // The area's bitmap series, loaded from a copy of the phantom's scans
    // folder below the test's working directory, as the scan set.
    void LoadScan() {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(phantom::Dir) / "Viewer" / "Scans";
        fs::create_directories(scope.Native("Viewer/Scans"));
        fs::copy(source / "1", scope.Native("Viewer/Scans/1"), fs::copy_options::recursive);
        fs::copy_file(source / "SliceThicknesses.xml", scope.Native("Viewer/Scans/SliceThicknesses.xml"));
        auto series = std::make_shared<BMPSet>();
        ASSERT_TRUE(series->LoadFolder("", "1"));
        scans = std::make_shared<VolumeTexture>();
        scans->AddVolume(series);
        scans->Update();
        RenderTaskQueue::RunAll();
        ASSERT_NE(series->GetTextureId(), 0u);
        area->SetScanVolumes(scans);
    }

    // A structure of the area's archive in the structure group, shown on
    // both sides in its colour.
    Element* Structure(std::int32_t uid) {
        static const std::vector<MeshArchiveRecord> records =
            testsupport::ReadMeshArchive(String(phantom::Dir + "/Viewer/Data/Y1.zip.tiny"));
        for (const MeshArchiveRecord& record : records) {
            if (record.uid != uid) continue;
            Element* element = Element::CreateCustom("Phantom structure " + std::to_string(uid));
            element->SetColor(ColourOf(uid));
            Element::AttachObject(element, ComplexObject::Create(String(record.bytes)), Element::KindReference);
            Element::SetVisible(element, {.left = true, .right = true});
            ElementGroup::AddElement(&area->GetAnatomicalStructures(), element, true);
            made.push_back(element);
            return element;
        }
        ADD_FAILURE() << "no mesh of " << uid;
        return nullptr;
    }

    // The camera "MainView", reset, looking straight down z at the head from
    // |extent| = 192 away, scaled into the program's depth range (0.00625 to
    // 10.24); the 3D view alone on.
    static std::shared_ptr<Camera> LookDownAtTheHead() {
        std::shared_ptr<Camera>& camera = Camera::FindOrInsert("MainView");
        if (!camera) camera = std::make_shared<Camera>();
        camera->Reset();
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.Enabled2D = false;
            s.Enabled3D = true;
            s.ViewScale = glm::scale(glm::dmat4(1.0), glm::dvec3(0.01));
            s.Translate3D = glm::dvec3(0.0, 0.0, 192.0);
            s.Rotate3D = glm::dvec3(0.0, 90.0, 0.0);
            s.Opacity3DBezier = 1.0f;
        });
        return camera;
    }

    // One frame of the body area over a cleared window, read back and saved
    // as pictures/<name>.png.
    Picture Frame(const std::string& name) {
        RenderFrame(name);
        return Read(name);
    }
    // The same frame, not read back.
    void RenderFrame(const std::string& name) {
        CurrentSettings.BeginFrame();
        area->Update();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, Side, Side);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        area->Render();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "after the frame " << name;
    }

    static Picture Read(const std::string& name) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        Picture picture{testsupport::ReadPixelsRGBA(0, 0, Side, Side)};
        EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath(name + ".png"), Side, Side, picture.rgba));
        return picture;
    }

    static inline testsupport::SuiteShaders shaders;
    std::shared_ptr<VolumeTexture> scans;
    std::vector<Element*> made;
    std::int32_t savedWidth = 0;
    std::int32_t savedHeight = 0;
};

}  // namespace bodyareascene
