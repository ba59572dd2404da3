#pragma once
// A 256 x 256 slice view for the cross-section tests: the shader catalogue,
// the element framebuffer at window size, a view framebuffer whose buffer 1
// the elements draw into, an orthographic projection, structures made from
// meshes, and the view read back as float pixels (saved as a PNG for a
// person to look at).
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroup.h"
#include "volume/support/FiledElements.h"
#include "volume/support/SuiteShaders.h"

namespace crosssection {

constexpr int Side = 256;

inline ComplexObject::Pointer MeshOf(vtkPoints* points, vtkCellArray* triangles) {
    vtkNew<vtkPolyData> data;
    data->SetPoints(points);
    data->SetPolys(triangles);
    return std::make_shared<ComplexObject>(data.Get());
}

// An axis-aligned box of twelve triangles over eight shared corners.
inline ComplexObject::Pointer Box(const glm::dvec3& low, const glm::dvec3& high) {
    vtkNew<vtkPoints> points;
    for (int i = 0; i < 8; ++i)
        points->InsertNextPoint(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
    const vtkIdType faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    vtkNew<vtkCellArray> triangles;
    for (const auto& f : faces) {
        const vtkIdType a[3] = {f[0], f[1], f[2]}, b[3] = {f[0], f[2], f[3]};
        triangles->InsertNextCell(3, a);
        triangles->InsertNextCell(3, b);
    }
    return MeshOf(points, triangles);
}

// An open tube along z about (x, y): no end caps, so it holds nothing.
inline ComplexObject::Pointer OpenTube(double x, double y, double radius, double z0, double z1, int sides = 96) {
    vtkNew<vtkPoints> points;
    for (int end = 0; end < 2; ++end) {
        for (int i = 0; i < sides; ++i) {
            const double angle = 2.0 * M_PI * i / sides;
            points->InsertNextPoint(x + radius * std::cos(angle), y + radius * std::sin(angle), end ? z1 : z0);
        }
    }
    vtkNew<vtkCellArray> triangles;
    for (vtkIdType i = 0; i < sides; ++i) {
        const vtkIdType j = (i + 1) % sides;
        const vtkIdType a[3] = {i, j, sides + j}, b[3] = {i, sides + j, sides + i};
        triangles->InsertNextCell(3, a);
        triangles->InsertNextCell(3, b);
    }
    return MeshOf(points, triangles);
}

inline ComplexObject::Pointer Sphere(const glm::dvec3& centre, float radius) {
    return ComplexObject::MakeSphere(centre, radius, 120, 60);
}

// The colour of a pixel as the elements left it, 0..255 per channel.
struct Pixel {
    glm::vec4 rgba;
    bool Is(const Color& c, float tolerance = 1.5f) const {
        return std::abs(rgba.r - c.r) <= tolerance && std::abs(rgba.g - c.g) <= tolerance &&
               std::abs(rgba.b - c.b) <= tolerance && std::abs(rgba.a - c.a) <= tolerance;
    }
    bool Empty() const { return rgba.a < 0.5f; }
};

class CrossSectionView : public testing::Test {
protected:
    static void SetUpTestSuite() { shaders.Load(); }
    static void TearDownTestSuite() { shaders.Release(); }

    void SetUp() override {
        testsupport::TestWindow();
        shaders.MakeCurrent();
        savedWidth = GL::WindowWidth;
        savedHeight = GL::WindowHeight;
        GL::WindowWidth = GL::WindowHeight = Side;
        Element::CreateElementFBO();
        view = FrameBufferObject::Get("CrossSectionTestView", 2, Side, Side).lock();
        ASSERT_TRUE(view && view->id != 0);
        glViewport(0, 0, Side, Side);
        Ortho(-Side / 2.0, Side / 2.0, -Side / 2.0, Side / 2.0);
        Element::SetDrawState({});
        ClearView();
    }

    void TearDown() override {
        Shader::Unuse();
        elementdrawing::SetWireframe(false);
        Element::SetDrawState({});
        for (Element* element : made) {
            element->SetDrawCallback(nullptr);
            element->highlighted = false;
            Element::SetVisible(element, {.left = false, .right = false});
            Element::DetachObject(element);
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        GL::WindowWidth = savedWidth;
        GL::WindowHeight = savedHeight;
    }

    // World x and y from left to right and bottom to top over the view;
    // looking down z.
    static void Ortho(double left, double right, double bottom, double top) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(left, right, bottom, top, -1000.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The cutting plane z = cut, nothing else changed from the defaults.
    static ElementDrawState CutAt(double cut) {
        ElementDrawState state;
        state.planePosition = {0.0, 0.0, cut, 1.0};
        state.planeNormal = {0.0, 0.0, 1.0, 0.0};
        return state;
    }

    void ClearView() {
        view->Bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        view->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
        FrameBufferObject::BindDefault();
    }

    // A structure with its colour (taken before the mesh, so an open mesh
    // outlines in it), shown on the sides asked.
    Element* Structure(const ComplexObject::Pointer& mesh, const Color& colour, bool left, bool right,
                       Element* element = nullptr) {
        if (!element) element = Element::CreateCustom("Cross-section structure");
        made.push_back(element);
        element->SetColor(colour);
        Element::AttachObject(element, mesh, Element::KindReference);
        Element::SetVisible(element, {.left = left, .right = right});
        return element;
    }

    // The view's buffer 1, bottom row first, saved as pictures/<name>.png.
    std::vector<Pixel> ReadView(const std::string& name) {
        std::vector<float> floats(std::size_t(Side) * Side * 4);
        view->Bind();
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_FLOAT, floats.data());
        FrameBufferObject::BindDefault();
        std::vector<Pixel> pixels(std::size_t(Side) * Side);
        std::vector<std::uint8_t> bytes(floats.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i].rgba = glm::vec4(floats[i * 4], floats[i * 4 + 1], floats[i * 4 + 2], floats[i * 4 + 3]) * 255.0f;
            for (int c = 0; c < 4; ++c)
                bytes[i * 4 + c] = std::uint8_t(std::lround(std::clamp(pixels[i].rgba[c], 0.0f, 255.0f)));
        }
        EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath(name + ".png"), Side, Side, bytes));
        return pixels;
    }

    static const Pixel& At(const std::vector<Pixel>& pixels, int column, int row) {
        return pixels[std::size_t(row) * Side + std::size_t(column)];
    }

    // Pixels from the centre outwards along one of the four axis directions
    // (dx, dy), up to the view's edge, in a band three pixels wide (a thin
    // line rasterised without conservative rasterisation may leave a gap
    // right on the axis): the distance in pixels of the outermost one that
    // is not empty, -1 when all are.
    static int OuterExtent(const std::vector<Pixel>& pixels, int column, int row, int dx, int dy) {
        int outer = -1;
        for (int step = 0;; ++step) {
            const int x = column + dx * step, y = row + dy * step;
            if (x < 0 || y < 0 || x >= Side || y >= Side) break;
            for (int across = -1; across <= 1; ++across) {
                const int bx = x + dy * across, by = y + dx * across;
                if (bx >= 0 && by >= 0 && bx < Side && by < Side && !At(pixels, bx, by).Empty()) outer = step;
            }
        }
        return outer;
    }

    // Whether a pixel of that colour lies at one of the steps along the
    // direction, within the band of OuterExtent.
    static bool ColourAt(const std::vector<Pixel>& pixels, int column, int row, int dx, int dy, int fromStep,
                         int toStep, const Color& colour) {
        for (int step = fromStep; step <= toStep; ++step) {
            for (int across = -1; across <= 1; ++across) {
                const int bx = column + dx * step + dy * across, by = row + dy * step + dx * across;
                if (bx >= 0 && by >= 0 && bx < Side && by < Side && At(pixels, bx, by).Is(colour)) return true;
            }
        }
        return false;
    }

    static void ExpectNoGLError(const char* after) {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "after " << after;
    }

    static inline testsupport::SuiteShaders shaders;
    std::shared_ptr<FrameBufferObject> view;
    std::vector<Element*> made;
    std::int32_t savedWidth = 0;
    std::int32_t savedHeight = 0;
};

}  // namespace crosssection
