// Drawing mesh objects in a real context: index lists with primitive
// restart, what ends up on screen, uploads that need a context, and names
// released on other threads.
#include <gtest/gtest.h>

#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/meshes/MeshArrays.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/glShader.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

// The largest 32-bit value, which stands between polygons in an index list and is not a point
// number.
constexpr std::uint32_t R = 0xFFFFFFFFu;
const Color Red(255, 0, 0);

// A 64 x 64 pixel square of the window shows the unit square; cleared black.
class MeshDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, since the GL calls after it need a current context.
        testsupport::TestWindow();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A coordinate times 64 gives the pixel, so 0.1 falls at 6.4 and 0.9 at 57.6.
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // These switches belong to the context and outlast a test, so each test starts by putting
        // them back.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        glUseProgram(0);
        // A plain variable that glUseProgram doesn't touch, so both are reset; otherwise the next
        // test would start with the number of a program no longer in use.
        CurrentProgramId = 0;
    }

    static std::array<std::uint8_t, 4> Pixel(int x, int y) {
        const std::vector<std::uint8_t> p = testsupport::ReadPixelsRGBA(x, y, 1, 1);
        return {p[0], p[1], p[2], p[3]};
    }

    static void Draw(ComplexObject& object, const Color& color) {
        // The object is drawn between these two calls, which turn on the client arrays and
        // primitive restart and put them back afterwards. Most tests call this without an upload
        // of their own, as DrawSolid makes sure of the buffers itself.
        GL::BeginMeshArrays();
        object.DrawSolid(color);
        GL::EndMeshArrays();
    }
};

using Rgba = std::array<std::uint8_t, 4>;
const Rgba RedPixel{255, 0, 0, 255};
const Rgba BlackPixel{0, 0, 0, 255};

vtkSmartPointer<vtkPolyData> Quad() {
    return meshtest::Polygons({{0.1, 0.1, 0}, {0.9, 0.1, 0}, {0.9, 0.9, 0}, {0.1, 0.9, 0}}, {{0, 1, 2, 3}});
}

}  // namespace

TEST_F(MeshDraw, QuadPolygonFillsBothOfItsTriangles) {
    ComplexObject quad(Quad(), false);
    Draw(quad, Red);
    // One point near each corner: every one lies in only one of the two
    // triangles of either diagonal.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{53, 10}, std::pair{53, 53}, std::pair{10, 53}})
        EXPECT_EQ(Pixel(x, y), RedPixel) << x << ", " << y;
    // The quad spans pixels 6.4 to 57.6, so both of these points lie just outside it.
    EXPECT_EQ(Pixel(2, 2), BlackPixel);
    EXPECT_EQ(Pixel(60, 32), BlackPixel);
}

TEST_F(MeshDraw, IndexListEndsEachPolygonWithTheRestartIndex) {
    // A triangle, a quad, a two-point polygon (dropped) and a pentagon.
    auto mesh = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 1.5, 0}},
                                   {{0, 1, 2}, {0, 1, 2, 3}, {0, 1}, {0, 1, 2, 4, 3}});
    ComplexObject object(mesh, false);
    object.UploadBuffers();
    ASSERT_NE(object.GetVertexArray(), 0u);
    const std::vector<std::uint32_t> indices = object.GetIndices();
    // A polygon of n points gives 3 (n - 2) triangle indices and one restart index: 4 for the
    // triangle, 7 for the quad, 10 for the pentagon and none for the two-point polygon.
    ASSERT_EQ(indices.size(), 4u + 7u + 10u);
    EXPECT_EQ((std::vector<std::uint32_t>(indices.begin(), indices.begin() + 4)),
              (std::vector<std::uint32_t>{0, 1, 2, R}));
    // The quad's block takes entries 4 to 10 and the pentagon's 11 to 20, so each ends in a
    // restart index.
    EXPECT_EQ(indices[10], R);
    EXPECT_EQ(indices[20], R);
    // The last restart index is not drawn.
    EXPECT_EQ(object.GetIndexCount(), 20);
    // Every triangle of the quad and the pentagon uses only their own points.
    for (std::size_t i = 4; i < 10; ++i) EXPECT_LE(indices[i], 3u) << i;
    // A restart inside the block would split a triangle of the pentagon.
    for (std::size_t i = 11; i < 20; ++i) EXPECT_NE(indices[i], R) << i;
}

// The element buffer bound in the object's vertex array, read back.
std::vector<std::uint32_t> DrawnIndices(const ComplexObject& object) {
    // The element buffer binding is part of the vertex array's state, so it can be asked for only
    // while that array is bound.
    glBindVertexArray(object.GetVertexArray());
    GLint buffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
    glBindVertexArray(0);
    GLint bytes = 0;
    // The length comes from the buffer itself and not from the object's count, so surplus entries
    // would show up in a comparison.
    glGetNamedBufferParameteriv(GLuint(buffer), GL_BUFFER_SIZE, &bytes);
    std::vector<std::uint32_t> indices(std::size_t(bytes) / sizeof(std::uint32_t));
    glGetNamedBufferSubData(GLuint(buffer), 0, bytes, indices.data());
    return indices;
}

TEST_F(MeshDraw, IndexBufferHoldsTheListsTrianglesWithoutRestarts) {
    // A triangle, a quad and a pentagon: the buffer drawn is the index list
    // with its restart indices taken out, in the list's order.
    auto mesh = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 1.5, 0}},
                                   {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 4, 3}});
    ComplexObject object(mesh, false);
    object.UploadBuffers();
    ASSERT_NE(object.GetVertexArray(), 0u);
    std::vector<std::uint32_t> expected = object.GetIndices();
    ASSERT_EQ(expected.size(), 4u + 7u + 10u);
    // Leaves 21 - 3 = 18 indices, which is six triangles.
    std::erase(expected, R);
    EXPECT_EQ(DrawnIndices(object), expected);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshDraw, DrawsThePixelsOfItsIndexListWithRestarts) {
    // Each fragment coloured by its interpolated normal, nearest surface in
    // front: a triangle with a wrong corner would change colours.
    glShader program("#version 430 compatibility\nout vec3 N;\n"
                     "void main() { N = gl_Normal; gl_Position = ftransform(); }",
                     nullptr,
                     "#version 430 compatibility\nin vec3 N;\n"
                     "void main() { gl_FragColor = vec4(normalize(N) * 0.5 + 0.5, 1.0); }");
    ASSERT_TRUE(program.IsLinked());
    glUseProgram(program.GetProgram());
    // Set by hand along with glUseProgram, so that the mesh code sees the program that is really
    // in use.
    CurrentProgramId = program.GetProgram();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_MODELVIEW);
    // The call made last acts on the points first: the sphere is tilted about its own centre and
    // then moved to the middle of the square.
    glTranslated(0.5, 0.5, 0);
    glRotated(30.0, 1.0, 1.0, 0.0);

    ComplexObject sphere(meshtest::Sphere(0.4, 12), false);
    // The depth buffer needs clearing as well, since the set-up clears colour alone and this test
    // draws with the depth test on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw(sphere, Red);
    const std::vector<std::uint8_t> object = testsupport::ReadPixelsRGBA(0, 0, 64, 64);

    // The same points and normals drawn from the index list itself, with
    // primitive restart on as the mesh arrays set it.
    const std::vector<std::uint32_t> list = sphere.GetIndices();
    // Without a restart index in the list the comparison would say nothing about restarts.
    ASSERT_NE(std::count(list.begin(), list.end(), R), 0);
    vtkDataArray* normals = sphere.GetMesh()->GetPointData()->GetNormals();
    ASSERT_NE(normals, nullptr);
    GLuint array = 0, buffers[3] = {};
    glGenVertexArrays(1, &array);
    glGenBuffers(3, buffers);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // glVertexPointer takes its data from the buffer bound to GL_ARRAY_BUFFER at the time of the
    // call, so each buffer is bound and filled before its pointer is set.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sphere.GetPointBytes()), sphere.GetPointData(), GL_STATIC_DRAW);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    // Normals have three floats per point just as the points do, so the byte count of the points
    // serves for both.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sphere.GetPointBytes()), normals->GetVoidPointer(0), GL_STATIC_DRAW);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    // Bound while the vertex array is bound, which stores this binding with it for the draw below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(std::uint32_t)), list.data(),
                 GL_STATIC_DRAW);
    // Wipes the object's picture, so that the reference can't match merely because the earlier
    // pixels are still there.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Comes after the vertex array is bound, because the enabled client arrays are stored in the
    // array that is current.
    GL::BeginMeshArrays();
    glDrawElements(GL_TRIANGLES, sphere.GetIndexCount(), GL_UNSIGNED_INT, nullptr);
    GL::EndMeshArrays();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const std::vector<std::uint8_t> reference = testsupport::ReadPixelsRGBA(0, 0, 64, 64);
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &array);
    glDisable(GL_DEPTH_TEST);

    // The sphere covers a good part of the square in more than one colour.
    std::size_t covered = 0;
    // Red and green are enough to tell the sphere from the black ground: both are 0 only for a
    // normal with x and y at -1, which no unit vector has. A circle of radius 0.4 x 64 = 25.6
    // pixels covers about 2059 pixels, well over the 1500 asked for.
    for (std::size_t i = 0; i < reference.size(); i += 4) covered += reference[i] + reference[i + 1] != 0;
    EXPECT_GT(covered, 1500u);
    const auto rgb = [&](int x, int y) {
        const std::size_t at = 4 * std::size_t(y * 64 + x);
        return std::array<std::uint8_t, 3>{reference[at], reference[at + 1], reference[at + 2]};
    };
    // Compares the middle with a point 12 pixels to its left. If the two had one colour, a swapped
    // corner could go unseen.
    EXPECT_NE(rgb(32, 32), rgb(20, 32));
    // The pictures have to agree in each of their 64 x 64 x 4 = 16384 bytes.
    EXPECT_TRUE(object == reference);
}

TEST_F(MeshDraw, PolygonsOfFewerThanThreePointsUploadAndDrawNothing) {
    meshtest::QuietVtk quiet;
    ComplexObject object(meshtest::Polygons({{0.1, 0.1, 0}, {0.9, 0.9, 0}, {0.1, 0.9, 0}}, {{0, 1}, {2}}), false);
    object.UploadBuffers();
    // No polygon yields a triangle, so no vertex array is made, and the attempt to draw below must
    // not make one either.
    EXPECT_EQ(object.GetVertexArray(), 0u);
    EXPECT_EQ(object.GetIndexCount(), 0);
    EXPECT_TRUE(object.GetIndices().empty());
    Draw(object, Red);
    EXPECT_EQ(object.GetVertexArray(), 0u);
    // The first two pixels lie on the line between points 0 and 1, the third inside the triangle
    // of the three points. They would show a stray line or a filled triangle.
    for (auto [x, y] : {std::pair{6, 6}, std::pair{32, 32}, std::pair{10, 50}})
        EXPECT_EQ(Pixel(x, y), BlackPixel) << x << ", " << y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshDraw, ConcavePolygonStaysInsideItsOutline) {
    // An L shape: a fan from its first point, (0.9, 0.5), would cover part
    // of the notch at the top right.
    auto shape = meshtest::Polygons(
        {{0.1, 0.1, 0}, {0.9, 0.1, 0}, {0.9, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.9, 0}, {0.1, 0.9, 0}},
        {{2, 3, 4, 5, 0, 1}});
    ComplexObject object(shape, false);
    Draw(object, Red);
    // This pixel is at about (0.6, 0.6), inside the triangle (0.9, 0.5), (0.5, 0.5), (0.5, 0.9)
    // that such a fan would fill. The next one lies farther out in the notch, and the last two lie
    // in the arms of the L.
    EXPECT_EQ(Pixel(38, 38), BlackPixel);
    EXPECT_EQ(Pixel(48, 48), BlackPixel);
    EXPECT_EQ(Pixel(48, 16), RedPixel);
    EXPECT_EQ(Pixel(16, 48), RedPixel);
}

TEST_F(MeshDraw, DrawElementsDrawsNothingBeforeTheUpload) {
    ComplexObject quad(Quad(), false);
    GL::BeginMeshArrays();
    // DrawElements takes no colour, so it is set separately.
    GL::SetMeshSolidColor(Red);
    quad.DrawElements();
    GL::EndMeshArrays();
    EXPECT_EQ(quad.GetVertexArray(), 0u);
    EXPECT_EQ(Pixel(32, 32), BlackPixel);

    quad.UploadBuffers();
    GL::BeginMeshArrays();
    // No colour is set this time: the red from the first pair of calls is expected to hold still.
    quad.DrawElements();
    GL::EndMeshArrays();
    EXPECT_EQ(Pixel(32, 32), RedPixel);
}

TEST_F(MeshDraw, SolidColourGoesToTheRawProgramsUniform) {
    // glShader takes the vertex source first and the fragment source last.
    glShader program("#version 430 compatibility\nvoid main() { gl_Position = ftransform(); }", nullptr,
                     "#version 430 compatibility\nuniform vec4 SolidColor;\n"
                     "void main() { gl_FragColor = SolidColor; }");
    ASSERT_TRUE(program.IsLinked());
    glUseProgram(program.GetProgram());
    CurrentProgramId = program.GetProgram();
    ComplexObject quad(Quad(), false);
    Draw(quad, Color(0, 255, 0, 255));
    EXPECT_EQ(Pixel(32, 32), (Rgba{0, 255, 0, 255}));
    glUseProgram(0);
}

TEST_F(MeshDraw, SolidColourGoesToTheCatalogueProgramInUse) {
    // Shader takes the fragment source first and the vertex source second, the reverse of
    // glShader.
    Shader shader("#version 430 compatibility\nuniform vec4 SolidColor;\n"
                  "void main() { gl_FragColor = SolidColor; }",
                  "#version 430 compatibility\nvoid main() { gl_Position = ftransform(); }", "", 0,
                  0, 0, {});
    ASSERT_TRUE(shader.IsLinked());
    // Use alone has to make the program known to the mesh code; unlike the raw program's test,
    // nothing is set by hand.
    shader.Use();
    ComplexObject quad(Quad(), false);
    Draw(quad, Color(0, 0, 255, 255));
    Shader::Unuse();
    EXPECT_EQ(Pixel(32, 32), (Rgba{0, 0, 255, 255}));
}

TEST_F(MeshDraw, UploadLeavesTheGLStateAsItWas) {
    // Puts both states at a known value first, so that the checks at the end compare with
    // something certain.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    ComplexObject object(meshtest::Sphere(0.3, 8), false);
    object.UploadBuffers();
    ASSERT_NE(object.GetVertexArray(), 0u);
    // Starts at -1, so a query that writes nothing can't pass for a binding of 0.
    GLint vertexArray = -1, elementBuffer = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(elementBuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshDraw, ClosedSurfaceDrawsWithNormalsAndClears) {
    // A sphere source brings normals; the object uploads them beside the points.
    ComplexObject sphere(meshtest::Sphere(0.3, 16), false);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(0.5, 0.5, 0);
    Draw(sphere, Red);
    EXPECT_EQ(Pixel(32, 32), RedPixel);
    EXPECT_EQ(Pixel(2, 2), BlackPixel);
    // Kept in a local because the object answers 0 after Clear, while the old name is still needed
    // to ask GL whether it is gone.
    const GLuint array = sphere.GetVertexArray();
    ASSERT_NE(array, 0u);
    EXPECT_TRUE(glIsVertexArray(array));
    sphere.Clear();
    // With the context current on this thread the name is deleted at once, without waiting for a
    // render task.
    EXPECT_FALSE(glIsVertexArray(array));
    EXPECT_EQ(sphere.GetVertexArray(), 0u);
    // A cleared object draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    Draw(sphere, Red);
    EXPECT_EQ(Pixel(32, 32), BlackPixel);
}

TEST_F(MeshDraw, UploadWithoutCurrentContextIsRefusedWithALogLine) {
    ComplexObject quad(Quad(), false);
    testsupport::LogCapture log;
    // A context is current on one thread at a time, so the new thread has none. The join ends the
    // upload attempt before the object and the log are read.
    std::thread([&quad] { quad.UploadBuffers(); }).join();
    EXPECT_EQ(quad.GetVertexArray(), 0u);
    EXPECT_EQ(meshtest::CountErrorLines(log.Lines(), "ComplexObject::UploadBuffers no current OpenGL context"), 1);
    // The same object uploads once a context is current.
    quad.UploadBuffers();
    EXPECT_NE(quad.GetVertexArray(), 0u);
}

TEST_F(MeshDraw, NamesReleasedOnAnotherThreadAreDeletedByARenderTask) {
    auto quad = std::make_shared<ComplexObject>(Quad(), false);
    quad->UploadBuffers();
    const GLuint array = quad->GetVertexArray();
    ASSERT_NE(array, 0u);
    // Empties the queue first, so the single task counted below comes from this object.
    RenderTaskQueue::RunAll();
    // The lambda takes over the last reference, so the destructor runs on the thread without a
    // context. It is mutable because reset changes the captured pointer.
    std::thread([object = std::move(quad)]() mutable { object.reset(); }).join();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 1u);
    EXPECT_TRUE(glIsVertexArray(array));

    // Runs on the thread that holds the context, where the name can really be deleted.
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(glIsVertexArray(array));
}

TEST_F(MeshDraw, MeshArraysRestoreTheClientStateAndRestart) {
    // Both arrays start switched off, so that leaving them on would show after the closing call.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    GL::BeginMeshArrays();
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_PRIMITIVE_RESTART));
    GLint restart = 0;
    glGetIntegerv(GL_PRIMITIVE_RESTART_INDEX, &restart);
    // The query returns a signed number, in which this index reads as -1; the cast turns it back.
    EXPECT_EQ(static_cast<std::uint32_t>(restart), R);
    GL::EndMeshArrays();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_PRIMITIVE_RESTART));
}
