#pragma once
// The fixture of GUI tests: the test window at its known size, the GUI
// sized by GL::ResizeWindow at a chosen GUI scale, the built-in pictures
// loaded, and a stand-in root control ("Doc") covering the GUI screen as
// the document. Header-only: only test programs of areas that have the GUI
// include it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "gui/controls/Control.h"
#include "gui/controls/TreeState.h"
#include "gui/root/HeadControl.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"

namespace testsupport {

// Sets the state the frame draws the GUI in: the first cell's viewport and
// the 2D projection of the scaled cell, with an identity model view.
inline void BeginGuiDrawing() {
    GL::SelectViewportCell(GL::PackCell(0, 0));
    GL::ApplyCellViewport();
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Stands in for the window's root control: the size of the GUI screen, and
// drawn the way the root draws the GUI, over the current cell with the 2D
// projection of the scaled cell.
class StandInRoot : public Control {
public:
    StandInRoot() : Control("Doc", 0, 0, GL::ScaledCellWidth, GL::ScaledCellHeight) {}

    void DrawGui() {
        BeginGuiDrawing();
        Draw();
        // After the tree, as the root draws an open drop-down list.
        HeadControl::DrawOpenList();
        glFinish();
    }
};

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TestWindow();
        static const bool loaded = TextureManager::Instance().LoadAllResources() != 0;
        (void)loaded;
        savedScale_ = GL::GuiScalePercent;
        UseGuiScale(100);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void TearDown() override {
        SetLockedDocument(nullptr);
        Control::SetMouseOver(nullptr);
        Control::SetFocused(nullptr);
        GL::GuiScalePercent = savedScale_;
        GuiOpacity = 255;
    }

    // Sizes the GUI for the window at that scale and makes a new root of the
    // GUI screen's size the document.
    void UseGuiScale(int percent) {
        GL::GuiScalePercent = percent;
        platform::GLWindow& window = TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        root = std::make_shared<StandInRoot>();
        SetLockedDocument(root);
    }

    // RGBA of the pixel at window pixel (x, y), y counted down from the top.
    static Rgba WindowPixel(int x, int y) {
        const std::vector<std::uint8_t> p = ReadPixelsRGBA(x, GL::WindowHeight - 1 - y, 1, 1);
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    // Saves the window as a PNG file for a person to look at (PicturePath);
    // returns its path.
    static std::filesystem::path SaveWindowPng(const std::string& name) {
        const std::filesystem::path path = PicturePath(name);
        SaveReadBackPng(path, GL::WindowWidth, GL::WindowHeight,
                        ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight));
        return path;
    }

    std::shared_ptr<StandInRoot> root;

private:
    std::int32_t savedScale_ = 100;
};

}  // namespace testsupport
