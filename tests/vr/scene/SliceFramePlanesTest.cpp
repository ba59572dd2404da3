// The slice frame's picture of each plane against the desktop's 2D view of
// the same plane at the same click: the two framebuffers' textures are
// read back and compared, and a marked corner of each framebuffer is looked
// for on the panel and in the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <vector>

#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "vr/panels/PanelTarget.h"
#include "vr/scene/SliceFrameFixture.h"

using namespace sliceframetest;

namespace {

struct Plane {
    const char* name;
    const glm::dmat4* matrix;
    bool flip;
    bool negate;
};

const Plane kPlanes[] = {{"axial", &AxialPlaneMatrix, AxialPlaneFlipped, false},
                         {"coronal", &CoronalPlaneMatrix, CoronalPlaneFlipped, false},
                         {"sagittal", &SagittalPlaneMatrix, SagittalPlaneFlipped, SagittalNormalNegated}};

std::vector<float> ReadTexture(GLuint texture, int width, int height) {
    std::vector<float> texels(std::size_t(width) * std::size_t(height) * 4);
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    return texels;
}

double MeanDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(double(a[i]) - double(b[i]));
    return sum / double(a.size());
}

int LitTexels(const std::vector<float>& texels) {
    int lit = 0;
    for (std::size_t i = 0; i < texels.size(); i += 4) lit += texels[i] + texels[i + 1] + texels[i + 2] > 0.05f;
    return lit;
}

class SliceFramePlanes : public SliceFrame {
protected:
    void SetUp() override {
        SliceFrame::SetUp();
        savedScale = GL::GuiScalePercent;
        GL::GuiScalePercent = 100;
        GL::ResizeWindow(bodyareascene::Side, bodyareascene::Side);
        Structure(bodyareascene::BrainUid);
        area->SetClickPosition(glm::dvec4(3.0, -5.0, 8.0, 1.0));
    }
    void TearDown() override {
        GL::GuiScalePercent = savedScale;
        SliceFrame::TearDown();
    }
    // The desktop view of the plane over the whole window: one frame draws
    // it and asks for its slice, the next update renders the slice.
    std::shared_ptr<BodyArea2DView> DesktopView(const Plane& plane) {
        static int count = 0;
        auto view = std::make_shared<BodyArea2DView>(String("DesktopPlane" + std::to_string(++count)), *plane.matrix,
                                                     plane.flip, plane.negate);
        view->SetBounds(0, 0, bodyareascene::Side, bodyareascene::Side);
        DesktopFrame(*view);
        view->Update();
        return view;
    }
    static void DesktopFrame(BodyArea2DView& view) {
        CurrentSettings.BeginFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, bodyareascene::Side, bodyareascene::Side);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        GL::SetProjection2D(bodyareascene::Side, bodyareascene::Side);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view.Draw();
    }
    // The desktop view's slice: one frame draws the view and asks for its
    // slice, the update renders it.
    std::vector<float> DesktopSlice(const Plane& plane, int& width, int& height) {
        const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Find(DesktopView(plane)->name).lock();
        if (!target) return {};
        width = target->width;
        height = target->height;
        return ReadTexture(target->colorTextures[1], width, height);
    }
    std::int32_t savedScale = 100;
};

}  // namespace

TEST_F(SliceFramePlanes, EachPlanesTextureMatchesTheDesktopViewOfThatPlaneAtTheSameClick) {
    std::vector<std::vector<float>> shown;
    for (const Plane& plane : kPlanes) {
        frame->SetOrientation(*plane.matrix, plane.flip);
        DrawEye(0);
        const std::shared_ptr<FrameBufferObject> target = Framebuffer();
        ASSERT_TRUE(target);
        const std::vector<float> headset = ReadTexture(target->colorTextures[1], target->width, target->height);
        int width = 0, height = 0;
        const std::vector<float> desktop = DesktopSlice(plane, width, height);
        ASSERT_EQ(width, target->width) << plane.name;
        ASSERT_EQ(height, target->height) << plane.name;
        EXPECT_GT(LitTexels(headset), int(headset.size() / 4 / 10)) << plane.name << ": a picture, not an empty slice";
        // The same pass at the same size: equal but for rounding.
        EXPECT_LT(MeanDifference(headset, desktop), 0.002) << plane.name;
        shown.push_back(headset);
    }
    // Each button's plane is its own.
    EXPECT_GT(MeanDifference(shown[0], shown[1]), 0.01) << "axial and coronal";
    EXPECT_GT(MeanDifference(shown[1], shown[2]), 0.01) << "coronal and sagittal";
    EXPECT_GT(MeanDifference(shown[0], shown[2]), 0.01) << "axial and sagittal";
}

namespace {

// Paints the framebuffer's upper right quarter (x > 0, y > 0 from its centre).
void MarkUpperRightQuarter(const FrameBufferObject& target) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    target.Bind();
    target.SelectBuffer(1, GL_COLOR_BUFFER_BIT, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.width / 2, target.height / 2, target.width / 2, target.height / 2);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

bool Marked(int r, int g, int b) { return r > 200 && g > 200 && b < 50; }

// The quarter (x and y each -1 or +1, y up) where the mark shows; 0, 0 when
// it shows in none or in several.
glm::ivec2 MarkedQuarter(const std::function<bool(int qx, int qy)>& marked) {
    glm::ivec2 found(0, 0);
    int count = 0;
    for (const int qx : {-1, 1})
        for (const int qy : {-1, 1})
            if (marked(qx, qy)) {
                found = glm::ivec2(qx, qy);
                ++count;
            }
    return count == 1 ? found : glm::ivec2(0, 0);
}

}  // namespace

TEST_F(SliceFramePlanes, EachPlaneIsShownTheWayUpTheDesktopShowsIt) {
    for (const Plane& plane : kPlanes) {
        frame->SetOrientation(*plane.matrix, plane.flip);
        DrawEye(0);
        const std::shared_ptr<FrameBufferObject> target = Framebuffer();
        ASSERT_TRUE(target);
        MarkUpperRightQuarter(*target);
        glm::ivec2 onPanel;
        {
            paneltest::PanelTarget picture;
            frame->Frame3D::DrawContent(glm::mat4(1.0f));
            picture.ReadBack(std::string("slice-frame-marked-") + plane.name);
            onPanel = MarkedQuarter([&](int qx, int qy) {
                const paneltest::Pixel p = picture.At(200 + qx * 60, 200 + qy * 60);
                return Marked(p.r, p.g, p.b);
            });
        }
        const std::shared_ptr<BodyArea2DView> view = DesktopView(plane);
        const std::shared_ptr<FrameBufferObject> desktopTarget = FrameBufferObject::Find(view->name).lock();
        ASSERT_TRUE(desktopTarget);
        MarkUpperRightQuarter(*desktopTarget);
        DesktopFrame(*view);
        const bodyareascene::Picture window = Read(std::string("desktop-marked-") + plane.name);
        const glm::ivec2 onDesktop = MarkedQuarter([&](int qx, int qy) {
            const Color c = window.At(128 + qx * 60, 128 - qy * 60);
            return Marked(c.r, c.g, c.b);
        });
        EXPECT_NE(onDesktop, glm::ivec2(0, 0)) << plane.name;
        EXPECT_EQ(onPanel, onDesktop) << plane.name;
    }
}
