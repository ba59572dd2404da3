// The displacement of a group's working meshes by a displacement volume, on
// the GPU: each member's points go through a vertex program whose output
// transform feedback captures, with rasterisation off, and only the moved
// points come back.
#include <GL/glew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/shaders/ShaderSupport.h"
#include "platform/window/GLWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

// The displacement texels are fractions of the volume's physical size, and
// the texture spans that size from the origin.
constexpr const char* DisplacementSource = R"(#version 430 compatibility
in vec3 InVertex;
uniform sampler3D Displacement;
uniform vec3 VolumeSize;
out vec3 OutVertex;
void main() {
    OutVertex = InVertex + texture(Displacement, InVertex / VolumeSize).rgb * VolumeSize;
}
)";

// One program for the process: programs are shared by the two contexts.
// Its uniforms are too, so one displacement runs at a time (Serial).
struct DisplacementProgram {
    GLuint program = 0;
    GLint inVertex = -1;
    GLint displacement = -1;
    GLint volumeSize = -1;
};

// The captured varying must be named before the program links, which the
// plain-program builder does at once, so this one program is built here.
GLuint BuildFeedbackProgram() {
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const GLchar* text = DisplacementSource;
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLuint program = 0;
    if (compiled == GL_TRUE) {
        program = glCreateProgram();
        glAttachShader(program, shader);
        const char* const varyings[] = {"OutVertex"};
        glTransformFeedbackVaryings(program, 1, varyings, GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(program);
        glDetachShader(program, shader);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            Log("ElementGroup::ApplyDisplacement: " + ReadInfoLog(program));
            glDeleteProgram(program);
            program = 0;
        }
    } else {
        Log("ElementGroup::ApplyDisplacement: " + ReadInfoLog(shader));
    }
    glDeleteShader(shader);
    return program;
}

const DisplacementProgram& Program() {
    static DisplacementProgram built;
    static std::once_flag once;
    std::call_once(once, [] {
        built.program = BuildFeedbackProgram();
        if (built.program == 0) return;
        built.inVertex = glGetAttribLocation(built.program, "InVertex");
        built.displacement = glGetUniformLocation(built.program, "Displacement");
        built.volumeSize = glGetUniformLocation(built.program, "VolumeSize");
    });
    return built;
}

std::mutex& Serial() {
    static std::mutex lock;
    return lock;
}

// The mesh's points moved by the program into a copy of its poly data;
// null when the mesh has no vertex array or no points to move.
vtkSmartPointer<vtkPolyData> Displaced(const ComplexObject& mesh, const GLuint buffers[2]) {
    const std::int64_t count = mesh.GetPointCount();
    const std::size_t bytes = mesh.GetPointBytes();
    const float* points = mesh.GetPointData();
    if (mesh.GetVertexArray() == 0 || count <= 0 || bytes == 0 || !points || !mesh.GetMesh()) return nullptr;
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh.GetMesh());

    glNamedBufferData(buffers[0], GLsizeiptr(bytes), points, GL_STREAM_DRAW);
    glNamedBufferData(buffers[1], GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[1]);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, GLsizei(count));
    glEndTransformFeedback();
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);

    std::vector<float> moved(std::size_t(count) * 3);
    glGetNamedBufferSubData(buffers[1], 0, GLsizeiptr(bytes), moved.data());
    vtkPoints* target = copy->GetPoints();
    for (vtkIdType i = 0; i < vtkIdType(count); ++i)
        target->SetPoint(i, moved[std::size_t(i) * 3], moved[std::size_t(i) * 3 + 1], moved[std::size_t(i) * 3 + 2]);
    target->Modified();
    return copy;
}

}  // namespace

void ElementGroup::ApplyDisplacement(std::uint32_t displacementTexture, const glm::dvec3& volumeSize) {
    if (!platform::GLWindow::IsContextCurrent()) {
        Log("ElementGroup::ApplyDisplacement: no current OpenGL context");
        return;
    }
    const DisplacementProgram& program = Program();
    if (program.program == 0 || program.inVertex < 0) return;
    std::lock_guard serial(Serial());

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLint previousProgram = 0, previousArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glEnable(GL_RASTERIZER_DISCARD);
    glUseProgram(program.program);

    GLuint buffers[2] = {0, 0};
    GLuint vertexArray = 0;
    glCreateBuffers(2, buffers);
    glCreateVertexArrays(1, &vertexArray);
    const GLuint inVertex = GLuint(program.inVertex);
    glEnableVertexArrayAttrib(vertexArray, inVertex);
    glVertexArrayAttribFormat(vertexArray, inVertex, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vertexArray, inVertex, 0);
    glVertexArrayVertexBuffer(vertexArray, 0, buffers[0], 0, 3 * sizeof(float));
    glBindVertexArray(vertexArray);
    glBindTextureUnit(0, displacementTexture);
    glUniform1i(program.displacement, 0);
    glUniform3f(program.volumeSize, float(volumeSize.x), float(volumeSize.y), float(volumeSize.z));

    for (const auto& [parentUid, list] : GetElements()) {
        (void)parentUid;
        for (Element* member : list) {
            const ComplexObject::Pointer mesh = Element::GetObjectLocked(member);
            if (!mesh) continue;
            if (vtkSmartPointer<vtkPolyData> moved = Displaced(*mesh, buffers))
                Element::SetWorkingObject(member, std::make_shared<ComplexObject>(moved.Get()));
        }
    }

    glBindVertexArray(GLuint(previousArray));
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    glUseProgram(GLuint(previousProgram));
    glPopClientAttrib();
    glPopAttrib();
}
