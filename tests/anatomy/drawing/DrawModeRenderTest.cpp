// Rendering a drawing in a real context: strokes in their colour and width
// through the "SolidColor" uniform of whichever program is in use, the
// black eraser circle, and the GL state left as it was. Also drawing from
// one thread while another renders.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/drawing/DrawMode.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/glShader.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"

namespace {

// The viewport, the projection and the row stride in Pixel share this side length, so a picture
// has to be read back Size pixels wide.
constexpr int Size = 128;
using Rgb = std::array<std::uint8_t, 3>;
// UsePixelSquare clears to this same 64 / 255; change one and the other must follow, or the
// background checks fail.
const Rgb Grey{64, 64, 64};
const Rgb Black{0, 0, 0};

// ftransform applies the fixed-function matrices, so the projection set in UsePixelSquare holds
// with a program in use as it does without one.
const char* const VertexSource = "#version 430 compatibility\nvoid main() { gl_Position = ftransform(); }";
// Not the fixed-function colour: what shows is the uniform alone.
const char* const FragmentSource =
    "#version 430 compatibility\nuniform vec4 SolidColor;\nvoid main() { gl_FragColor = SolidColor; }";

enum class Program { Raw, Catalogue, None };

const char* Name(Program program) {
    switch (program) {
        case Program::Raw: return "RawProgram";
        case Program::Catalogue: return "CatalogueProgram";
        case Program::None: return "FixedFunction";
    }
    return "";
}

void PrintTo(Program program, std::ostream* out) { *out << Name(program); }

// A 128 x 128 square of the window in pixel units, cleared grey so that
// the black eraser circle shows.
void UsePixelSquare() {
    testsupport::TestWindow();
    // Tests before this one share the window's context: a program they left
    // in use, or an error they left unread, is not this test's.
    Shader::Unuse();
    glUseProgram(0);
    CurrentProgramId = 0;
    // glGetError hands out one recorded error per call, so it is read until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A range of 0 to 128 over 128 pixels makes one unit one pixel, with pixel centres at the
    // halves: y = 40.5 is the middle of row 40.
    glOrtho(0, Size, 0, Size, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending, smoothing and multisampling would mix edge pixels with the background, while the
    // tests compare colours exactly.
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1);
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Four bytes per pixel, the alpha dropped; row 0 is the one at y = 0. Column 50 of row 40 starts
// at byte (40 * 128 + 50) * 4 = 20680. There is no range check, so column and row must lie in 0 to
// 127.
Rgb Pixel(const std::vector<std::uint8_t>& picture, int column, int row) {
    const std::uint8_t* p = &picture[(std::size_t(row) * Size + std::size_t(column)) * 4];
    return {p[0], p[1], p[2]};
}

// Whether some pixel within one of (column, row) has the colour.
bool Near(const std::vector<std::uint8_t>& picture, int column, int row, const Rgb& colour) {
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (Pixel(picture, column + dc, row + dr) == colour) return true;
    return false;
}

// A red stroke 5 wide along row 40, a green one 1 wide along row 80.
DrawMode TwoStrokes() {
    // EndStroke between the two pairs keeps the green points from joining the red stroke. Width 5
    // around y = 40.5 spans 38 to 43, which is rows 38 to 42; width 1 around 80.5 is row 80 alone.
    DrawMode drawing;
    drawing.AddPoint({10.5f, 40.5f, 0}, Color(255, 0, 0, 255), 5.0f);
    drawing.AddPoint({100.5f, 40.5f, 0}, Color(255, 0, 0, 255), 5.0f);
    drawing.EndStroke();
    drawing.AddPoint({10.5f, 80.5f, 0}, Color(0, 255, 0, 255), 1.0f);
    drawing.AddPoint({100.5f, 80.5f, 0}, Color(0, 255, 0, 255), 1.0f);
    drawing.EndStroke();
    drawing.SetEraserRadius(10.0f);
    return drawing;
}

class DrawModeRender : public testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        // Has to come first: it takes the current program out of use, which would undo the choice
        // made below.
        UsePixelSquare();
        if (GetParam() == Program::Raw) {
            raw_ = std::make_unique<glShader>(VertexSource, nullptr, FragmentSource);
            ASSERT_TRUE(raw_->IsLinked());
            glUseProgram(raw_->GetProgram());
            // Plain glUseProgram does not write this variable, so it is set by hand to the same
            // program.
            CurrentProgramId = raw_->GetProgram();
        } else if (GetParam() == Program::Catalogue) {
            // Shader takes the fragment source first, whereas glShader above takes the vertex
            // source first.
            catalogue_ = std::make_unique<Shader>(FragmentSource, VertexSource, "", 0, 0, 0, Shader::DefineList{});
            ASSERT_TRUE(catalogue_->IsLinked());
            catalogue_->Use();
        }
    }
    // Runs before the fixture's members are destroyed, so the programs are out of use by the time
    // their owners go.
    void TearDown() override {
        Shader::Unuse();
        glUseProgram(0);
        CurrentProgramId = 0;
    }

    std::unique_ptr<glShader> raw_;
    std::unique_ptr<Shader> catalogue_;
};

std::string ProgramName(const testing::TestParamInfo<Program>& info) { return Name(info.param); }

}  // namespace

TEST_P(DrawModeRender, StrokesInTheirColourAndWidthAndTheEraserCircleBlack) {
    const DrawMode drawing = TwoStrokes();
    drawing.Render(true, {110.0, 110.0, 0.0});
    // Read before the pixels are fetched, so that an error found here comes from Render.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<std::uint8_t> picture = testsupport::ReadPixelsRGBA(0, 0, Size, Size);
    // Saved ahead of the colour checks, so a failing run leaves its picture too; the program's
    // name in the file name keeps the three instances from overwriting each other.
    testsupport::SaveReadBackPng(testsupport::PicturePath(std::string("drawmode-render-") + Name(GetParam()) + ".png"),
                                 Size, Size, picture);

    const Rgb red{255, 0, 0}, green{0, 255, 0};
    // Five rows wide: 38 to 42.
    for (int row = 38; row <= 42; ++row) EXPECT_EQ(Pixel(picture, 50, row), red) << row;
    EXPECT_EQ(Pixel(picture, 50, 36), Grey);
    EXPECT_EQ(Pixel(picture, 50, 44), Grey);
    // One row wide.
    EXPECT_EQ(Pixel(picture, 50, 80), green);
    EXPECT_EQ(Pixel(picture, 50, 79), Grey);
    EXPECT_EQ(Pixel(picture, 50, 81), Grey);
    // The circle of radius 10 around (110, 110), one pixel wide, hollow.
    for (auto [column, row] : {std::pair{119, 110}, std::pair{110, 119}, std::pair{100, 110}, std::pair{110, 100}})
        EXPECT_TRUE(Near(picture, column, row, Black)) << column << ", " << row;
    // The centre and a point halfway to the rim are still grey, which a filled disc would not
    // leave.
    EXPECT_EQ(Pixel(picture, 110, 110), Grey);
    EXPECT_EQ(Pixel(picture, 110, 105), Grey);
}

TEST_P(DrawModeRender, NoEraserCircleWithoutTheFlag) {
    TwoStrokes().Render(false, {110.0, 110.0, 0.0});
    const std::vector<std::uint8_t> picture = testsupport::ReadPixelsRGBA(0, 0, Size, Size);
    for (auto [column, row] : {std::pair{119, 110}, std::pair{110, 119}, std::pair{100, 110}, std::pair{110, 100}})
        EXPECT_FALSE(Near(picture, column, row, Black)) << column << ", " << row;
    // Without this check a picture with nothing drawn at all would pass.
    EXPECT_EQ(Pixel(picture, 50, 40), (Rgb{255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Programs, DrawModeRender, testing::Values(Program::Raw, Program::Catalogue, Program::None),
                         ProgramName);

TEST(DrawModeRenderState, LineAttributesAndMatrixAreRestored) {
    UsePixelSquare();
    // A width that differs from the strokes' 5 and 1 and from the 1 set by UsePixelSquare, so one
    // left behind by Render would show.
    glLineWidth(2.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    TwoStrokes().Render(true, {50.0, 60.0, 0.0});
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    // The matrix is stored by columns, so elements 12 and 13 are the x and y translation. A move
    // to the eraser's place left behind would show as 50 and 60.
    EXPECT_EQ(matrix[12], 0.0f);
    EXPECT_EQ(matrix[13], 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(DrawModeRenderState, EmptyDrawingDrawsNothing) {
    UsePixelSquare();
    DrawMode().Render(true, {64.0, 64.0, 0.0});
    const std::vector<std::uint8_t> picture = testsupport::ReadPixelsRGBA(0, 0, Size, Size);
    for (int row = 0; row < Size; row += 7)
        for (int column = 0; column < Size; column += 7) ASSERT_EQ(Pixel(picture, column, row), Grey);
}

// The mouse input thread adds and erases while the main thread renders.
TEST(DrawModeThreads, OneThreadDrawsAndErasesWhileAnotherRenders) {
    UsePixelSquare();
    // Both threads use this object and the test takes no lock, so the locking is up to DrawMode.
    // Rendering stays on the main thread, which has the GL context.
    DrawMode drawing;
    drawing.SetEraserRadius(4.0f);
    std::atomic<bool> done{false};
    std::thread mouse([&] {
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 20; ++i)
                drawing.AddPoint({float(10 + (i * 5 + round) % 100), float(20 + round % 80), 0}, Color(255, 0, 0), 2.0f);
            drawing.EndStroke();
            drawing.Erase({float(10 + round % 100), float(20 + round % 80), 0});
            // Rounds 49, 99, 149 and 199 clear. The last round is among them, so the blue stroke
            // added after the loop stands alone in the final picture.
            if (round % 50 == 49) drawing.Clear();
        }
        drawing.AddPoint({20.5f, 60.5f, 0}, Color(0, 0, 255), 3.0f);
        drawing.AddPoint({90.5f, 60.5f, 0}, Color(0, 0, 255), 3.0f);
        done = true;
    });
    int frames = 0;
    // At least ten frames are drawn even if the mouse thread finishes first, every other one with
    // the eraser circle.
    while (!done || frames < 10) {
        glClear(GL_COLOR_BUFFER_BIT);
        drawing.Render(frames % 2 == 0, {64.0, 64.0, 0.0});
        ++frames;
    }
    mouse.join();
    glClear(GL_COLOR_BUFFER_BIT);
    drawing.Render(false, {0.0, 0.0, 0.0});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<std::uint8_t> picture = testsupport::ReadPixelsRGBA(0, 0, Size, Size);
    EXPECT_EQ(Pixel(picture, 50, 60), (Rgb{0, 0, 255}));
}
