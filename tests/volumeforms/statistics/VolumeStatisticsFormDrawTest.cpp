// What the statistics form draws, read back: a pure white structure's name
// in grey while it is shown and in white while hidden, a coloured name in
// its colour. Each test saves its picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/support/OffscreenScreen.h"
#include "volumeforms/support/StatisticsFixture.h"

namespace {

using statisticstest::Record;
using statisticstest::Structure;

class StatisticsFormDrawing : public statisticstest::StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(700, 700);
        // Laid out again on the larger GUI, at the document's rectangle.
        form->SetBounds(50, 50, 512, 512);
        Control::SetMouseOver(nullptr);
    }
    void TearDown() override {
        Control::SetMouseOver(nullptr);
        StatisticsFixture::TearDown();
        screen.reset();
    }
    // Draws the GUI once and counts the pixels of exactly that colour.
    int Count(const Color& colour, const std::string& picture) {
        screen->Bind();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        form->Update();
        root->DrawGui();
        glDisable(GL_BLEND);
        const std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        testsupport::SaveReadBackPng(testsupport::PicturePath(picture + ".png"), GL::WindowWidth, GL::WindowHeight,
                                     pixels);
        int count = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += pixels[i] == colour.r && pixels[i + 1] == colour.g && pixels[i + 2] == colour.b;
        return count;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

TEST_F(StatisticsFormDrawing, APureWhiteStructureIsListedGreyWhileShown) {
    Element* const white = Structure(5004001, "White Matter", Color(255, 255, 255, 255));
    Element* const red = Structure(5004002, "Red Nucleus", Color(220, 20, 60, 255));
    Produce({Record(white, 2.0, {{0.0, 1.0}, {2.0, 0.0}}), Record(red, 3.0, {{0.0, 1.0}, {3.0, 0.0}})});
    Element::SetVisible(white, {.left = true, .right = true, .emit = false});
    const Color grey(128, 128, 128, 255);
    EXPECT_GT(Count(grey, "statistics-form-white-shown"), 20) << "the white name in grey";
    Element::SetVisible(white, {.left = false, .right = false, .emit = false});
    EXPECT_EQ(Count(grey, "statistics-form-white-hidden"), 0) << "hidden, it keeps its white";
    EXPECT_GT(Count(Color(220, 20, 60, 255), "statistics-form-white-hidden"), 20) << "the red name and curve";
}

}  // namespace
