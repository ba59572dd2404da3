// The root's floor and dome, seen from above (orthographic, 10 m across)
// and read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/shaders/glShader.h"
#include "gl/view/Viewport.h"
#include "support/LogCapture.h"
#include "vr/controls/Programs3D.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/PanelTarget.h"

using namespace paneltest;

namespace {

struct Census {
    int floorTint = 0;   // the checker's coloured squares: blue above red
    int floorWhite = 0;  // the checker's grey squares, fading out
    int domeGrey = 0;
    int drawn = 0;
};

// Looks down the -y axis at the whole floor disc (radius 5 m).
void LookDown(const PanelTarget& target) {
    glViewport(0, 0, target.Size(), target.Size());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

Census Count(const PanelTarget& target) {
    Census census;
    for (int y = 0; y < target.Size(); ++y)
        for (int x = 0; x < target.Size(); ++x) {
            const Pixel p = target.At(x, y);
            if (p.a == 0) continue;
            ++census.drawn;
            if (p.r == 64 && p.g == 64 && p.b == 64) ++census.domeGrey;
            else if (p.b > p.r + 10) ++census.floorTint;
            else if (p.r > 0 && p.r == p.g && p.g == p.b) ++census.floorWhite;
        }
    return census;
}

// Draws the root as the eye would, in the given view.
Census DrawRoot(PrimaryControl3D& root, std::int32_t view, const std::string& name) {
    PanelTarget target;
    const std::uint64_t savedCell = GL::CurrentCell.load();
    GL::CurrentCell = GL::PackCell(view, 0);
    LookDown(target);
    root.Draw(glm::mat4(1.0f));
    GL::CurrentCell = savedCell;
    target.ReadBack(name);
    const Census census = Count(target);
    // Beyond the 5 m disc, in the picture's corners, nothing is drawn.
    EXPECT_EQ(target.At(2, 2).a, 0) << name;
    EXPECT_EQ(target.At(target.Size() - 3, target.Size() - 3).a, 0) << name;
    return census;
}

// The programs are built by a construction with the context current.
std::shared_ptr<PrimaryControl3D> MakeRoot() {
    testsupport::TestWindow();
    return Control3D::Make<PrimaryControl3D>();
}

}  // namespace

TEST(RootSurroundings, AHorizontalCheckeredFloorUnderAWireDome) {
    auto root = MakeRoot();
    const Census census = DrawRoot(*root, 0, "root-floor-and-dome");
    // Seen from above, a disc facing up covers most of the picture; an
    // upright one would be a line.
    EXPECT_GT(census.drawn, 400 * 400 / 2);
    EXPECT_GT(census.floorTint, 5000);
    EXPECT_GT(census.floorWhite, 2000);
    EXPECT_GT(census.domeGrey, 500);
}

TEST(RootSurroundings, WithTheFloorOffOnlyTheDomeIsDrawnAndTheMeshesStay) {
    auto root = MakeRoot();
    DrawRoot(*root, 0, "root-before-toggle");
    ASSERT_EQ(root->MeshBuildCount(), 1);
    root->ShowFloor = false;
    const Census domeOnly = DrawRoot(*root, 0, "root-dome-only");
    EXPECT_GT(domeOnly.domeGrey, 500);
    EXPECT_EQ(domeOnly.floorTint, 0);
    EXPECT_EQ(domeOnly.floorWhite, 0);
    EXPECT_EQ(domeOnly.drawn, domeOnly.domeGrey) << "nothing but the dome's grey";
    root->ShowDome = false;
    EXPECT_EQ(DrawRoot(*root, 0, "root-nothing").drawn, 0);
    root->ShowFloor = true;
    root->ShowDome = true;
    EXPECT_GT(DrawRoot(*root, 0, "root-after-toggle").floorTint, 5000);
    EXPECT_EQ(root->MeshBuildCount(), 1) << "toggling the flags does not rebuild the meshes";
}

TEST(RootSurroundings, TheForegroundCameraViewShowsNoFloorOrDome) {
    auto root = MakeRoot();
    EXPECT_EQ(DrawRoot(*root, -2, "root-view-minus-two").drawn, 0);
}

TEST(RootSurroundings, AFloorProgramThatFailsToBuildIsLoggedAndLeftUnusedWhileTheDomeDraws) {
    testsupport::TestWindow();
    std::shared_ptr<PrimaryControl3D> root;
    {
        const testsupport::LogCapture log;
        ForgetPrograms3DForTest("#version 430 compatibility\nvoid main() { gl_FragColor = not_declared; }\n");
        root = MakeRoot();
        const std::shared_ptr<glShader> floor = FloorProgram();
        ASSERT_NE(floor, nullptr) << "the holder is set";
        EXPECT_FALSE(floor->IsLinked());
        bool reported = false;
        for (const std::string& message : log.Messages()) reported |= message.rfind("Frag Shader Error: ", 0) == 0;
        EXPECT_TRUE(reported) << "the shader's own report";
        for (const auto& program : {PanelProgram(), LineProgram(), DiscProgram(), TexturedQuadProgram()}) {
            ASSERT_NE(program, nullptr);
            EXPECT_TRUE(program->IsLinked()) << "the other programs are unharmed";
        }
        const Census census = DrawRoot(*root, 0, "root-broken-floor-program");
        EXPECT_EQ(census.floorTint, 0);
        EXPECT_EQ(census.floorWhite, 0);
        EXPECT_GT(census.domeGrey, 500) << "the dome draws without the floor's program";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The programs of the other tests come back.
    ForgetPrograms3DForTest();
    EnsurePrograms3D();
    ASSERT_NE(FloorProgram(), nullptr);
    EXPECT_TRUE(FloorProgram()->IsLinked());
    EXPECT_GT(DrawRoot(*root, 0, "root-floor-program-again").floorTint, 5000);
}
