// Programs built from GLSL held in the code: layout of the source, compile
// and link reports in the log, the compute-program registry and the
// uniform setters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/RawLogCapture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/ShaderSupport.h"
#include "gl/shaders/ShaderUniforms.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/shaders/glShader.h"
#include "gl/shaders/ShaderTestSupport.h"
#include "gl/textures/TextureManager.h"

namespace {

// Checks how GLSL text is laid out, how render and compute programs are built and registered, and
// how the setters write uniforms. Tests that touch GL call testsupport::TestWindow() first, so
// that a context exists before a program is made. Drawing is judged by pixels read back from a
// shadertest::TestFramebuffer, uniforms by reading them out of the linked program, and failed
// builds by the messages in a RawLogCapture. Programs destroyed on a thread without a context
// leave their deletion to RenderTaskQueue, so those tests call RunAll to carry it out.
bool StartsWith(const std::string& message, const std::string& start) {
    return message.compare(0, start.size(), start) == 0;
}

// Passes gl_Vertex on untransformed, so the corners DrawSquare gives at -1 and 1 are clip
// coordinates and the square fills the viewport.
const char* const kPassVertex =
    "#version 430 compatibility\nvoid main(){gl_Position = gl_Vertex;}";
const char* const kRedFragment =
    "#version 430 compatibility\nout vec4 FragColor;void main(){FragColor = vec4(1.0, 0.0, 0.0, 1.0);}";

}  // namespace

TEST(ShaderSourceLayout, BreaksLinesAfterSemicolonsAndAroundBraces) {
    // A semicolon gains "\n\t" after it, and a brace gains "\n" before it and "\n\t" after it. The
    // closing brace therefore follows a line holding only the tab left by "a = 1;".
    EXPECT_EQ(FormatShaderSource("void main(){a = 1;}"), "void main()\n{\n\ta = 1;\n\t\n}\n\t");
    // Text without semicolons or braces comes back as it was, its own line break included.
    EXPECT_EQ(FormatShaderSource("#version 430\n"), "#version 430\n");
    EXPECT_EQ(FormatShaderSource(""), "");
}

TEST(ShaderSourceLayout, GrowsByTwoPerSemicolonAndThreePerBrace) {
    const struct {
        const char* source;
        std::size_t semicolons;
        std::size_t braces;
    } cases[] = {
        {"float f(){return 1.0;}", 1, 2},
        {"a;b;c;", 3, 0},
        {"{{}}", 0, 4},
        {"no punctuation at all", 0, 0},
    };
    for (const auto& c : cases) {
        const String source(c.source);
        // For "float f(){return 1.0;}" the 22 characters grow by 2 for the semicolon and 6 for the
        // two braces, to 30. "{{}}" grows from 4 to 16.
        EXPECT_EQ(FormatShaderSource(source).size(), source.size() + 2 * c.semicolons + 3 * c.braces) << c.source;
    }
}

TEST(glShaderBuild, LinksFromVertexAndFragmentWithoutGeometry) {
    testsupport::TestWindow();
    // A null geometry source means no geometry stage, as the empty string does in the tests below.
    glShader program(kPassVertex, nullptr, kRedFragment);
    EXPECT_TRUE(program.IsLinked());
    EXPECT_NE(program.GetProgram(), 0u);

    shadertest::TestFramebuffer target(8, 8);
    glUseProgram(program.GetProgram());
    shadertest::DrawSquare();
    // The target is cleared to all zeros, so red with full alpha can only come from the fragment
    // stage.
    EXPECT_EQ(target.Pixel(4, 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(glShaderBuild, VertexSyntaxErrorLogsTheNumberedFormattedSourceAndInfoLogs) {
    testsupport::TestWindow();
    // The capture has to exist before the program, because the constructor already compiles and
    // logs.
    RawLogCapture capture;
    // The semicolon after gl_Vertex is left out, which makes the vertex stage fail to compile.
    const char* broken = "#version 430 compatibility\nvoid main(){gl_Position = gl_Vertex}";
    glShader program(broken, "", kRedFragment);
    EXPECT_FALSE(program.IsLinked());
    EXPECT_FALSE(program.GetLastError().empty());

    const auto messages = capture.Messages();
    // Lines are numbered after formatting, so the numbers in the log count the breaks added at
    // braces and semicolons.
    const std::string listing = FormatShaderSource(broken).NumberLines();
    // Stops the test here if messages are missing, since the checks below index the first three.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Vert Shader Error: " + listing + "\n");
    EXPECT_NE(messages[0].find("1\t#version 430 compatibility\n2\tvoid main()\n3\t{\n"), std::string::npos);
    EXPECT_EQ(messages[1], "Shader Error: " + std::string(program.GetLastError()) + "\n");
    EXPECT_TRUE(StartsWith(messages[2], "Shader Error: "));
}

TEST(glShaderBuild, RecompileAfterAFailedStageLeavesNoStaleStageAttached) {
    testsupport::TestWindow();
    // A geometry stage that emits nothing: were it still attached, the
    // square drawn after the second compile would vanish.
    const char* swallowing =
        "#version 430 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
        "void main(){}";
    // The vertex and geometry stages are sound. Only the fragment stage fails, by calling a
    // function that is not declared, so the failure comes with good stages beside it.
    glShader program(kPassVertex, swallowing, "#version 430 compatibility\nvoid main(){undefined();}");
    ASSERT_FALSE(program.IsLinked());

    // Compile is given sources already formatted by the caller, and the empty geometry source asks
    // for a program without that stage. The same object is used again, so anything left from the
    // failed build would show up here.
    ASSERT_TRUE(program.Compile(FormatShaderSource(kPassVertex), "", FormatShaderSource(kRedFragment)));
    shadertest::TestFramebuffer target(8, 8);
    glUseProgram(program.GetProgram());
    shadertest::DrawSquare();
    EXPECT_EQ(target.Pixel(4, 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(glShaderBuild, GeometryStageTakesPart) {
    testsupport::TestWindow();
    // Turns each triangle into one covering the right half only.
    const char* rightHalf =
        "#version 430 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
        "void main(){gl_Position = vec4(0.0, -1.0, 0.0, 1.0);EmitVertex();gl_Position = vec4(1.0, -1.0, 0.0, 1.0);"
        "EmitVertex();gl_Position = vec4(1.0, 3.0, 0.0, 1.0);EmitVertex();EndPrimitive();}";
    glShader program(kPassVertex, rightHalf, kRedFragment);
    ASSERT_TRUE(program.IsLinked());
    shadertest::TestFramebuffer target(8, 8);
    glUseProgram(program.GetProgram());
    shadertest::DrawSquare();
    // The emitted triangle has the corners (0,-1), (1,-1) and (1,3), so its left edge leans right
    // as it rises. Pixel (6,1) has its centre at (0.625,-0.625), where that edge is at about x =
    // 0.09, so it is covered. Pixel (1,6) has its centre at x = -0.625, left of the whole
    // triangle, and would be red only if the square were drawn unchanged.
    EXPECT_EQ(target.Pixel(6, 1)[0], 255);
    EXPECT_EQ(target.Pixel(1, 6)[0], 0);
}

TEST(glComputeShaderBuild, RegisteredProgramInUseOutlivesADestroyOnAnotherThread) {
    testsupport::TestWindow();
    const char* nothing = "#version 430\nlayout(local_size_x = 1) in;\nvoid main(){}";
    // Held by a unique_ptr so that another thread can destroy it at a chosen moment.
    auto program = std::make_unique<glComputeShader>(nothing, "Test Held");
    ASSERT_TRUE(program->IsLinked()) << program->GetLastError();
    std::atomic<bool> destroyed{false};
    // Declared outside the callback so that it can be joined after WithRegistered returns. Joining
    // inside would deadlock, because the destroy waits for the callback to end.
    std::thread destroyer;
    const bool ran = glComputeShader::WithRegistered("Test Held", [&](glComputeShader& held) {
        destroyer = std::thread([&] {
            program.reset();
            destroyed = true;
        });
        // Gives the other thread time to reach the destructor, so that a destroy which did not
        // wait would have set the flag by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(destroyed) << "the destroy waits for the use to end";
        EXPECT_EQ(held.GetName(), "Test Held");
        EXPECT_NE(held.GetProgram(), 0u);
    });
    // The join comes before the flag is checked, because the destroy may still be finishing when
    // WithRegistered returns.
    destroyer.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(destroyed);
    // The program's deletion was handed to the main thread.
    RenderTaskQueue::RunAll();
    // Counts callback runs. A destroyed program's name and a name never registered are treated
    // alike: the result is false and the callback is not called.
    int runs = 0;
    EXPECT_FALSE(glComputeShader::WithRegistered("Test Held", [&](glComputeShader&) { ++runs; }));
    EXPECT_FALSE(glComputeShader::WithRegistered("Test Never Made", [&](glComputeShader&) { ++runs; }));
    EXPECT_EQ(runs, 0);
}

TEST(glComputeShaderBuild, RunsAndRegistersUnderItsName) {
    testsupport::TestWindow();
    const char* doubler =
        "#version 430\nlayout(local_size_x = 4) in;\nlayout(std430, binding = 0) buffer Data{float values[];};\n"
        "void main(){values[gl_GlobalInvocationID.x] *= 2.0;}";
    auto program = std::make_unique<glComputeShader>(doubler, "Test Doubler");
    ASSERT_TRUE(program->IsLinked()) << program->GetLastError();
    // The constructor registers the program, with no separate call needed.
    EXPECT_EQ(glComputeShader::Registered("Test Doubler"), program.get());

    // Doubling these values is exact in floating point, so the results can be compared for
    // equality.
    const float input[4] = {1, 2, 3, 4.5f};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Binding to the indexed point 0, which the shader names, also binds the buffer to the general
    // target that glBufferData and glGetBufferSubData use below.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, sizeof input, input, GL_DYNAMIC_COPY);
    glUseProgram(program->GetProgram());
    // One group of local size 4 runs the invocations 0 to 3, one for each float in the buffer.
    glDispatchCompute(1, 1, 1);
    // Without a barrier the read-back is not guaranteed to see what the shader wrote.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    float output[4] = {};
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof output, output);
    glUseProgram(0);
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(std::vector<float>(output, output + 4), (std::vector<float>{2, 4, 6, 9}));

    // A later program of the same name replaces the entry; the registry
    // never points at a program that is gone.
    auto replacement = std::make_unique<glComputeShader>(doubler, "Test Doubler");
    EXPECT_EQ(glComputeShader::Registered("Test Doubler"), replacement.get());
    // Destroying the older program must leave the entry alone, since it now belongs to the
    // replacement.
    program.reset();
    EXPECT_EQ(glComputeShader::Registered("Test Doubler"), replacement.get());
    replacement.reset();
    const auto registry = glComputeShader::Registry();
    // The name stays listed after its last program is gone, with a null pointer, so code that
    // walks the registry has to expect null entries.
    ASSERT_EQ(registry.count("Test Doubler"), 1u);
    EXPECT_EQ(registry.at("Test Doubler"), nullptr);
}

TEST(glComputeShaderBuild, UnnamedProgramsStayOutOfTheRegistry) {
    testsupport::TestWindow();
    // Plain auto makes this a copy, so the comparison below is with the registry as it was before
    // the program was made.
    const auto before = glComputeShader::Registry();
    glComputeShader program("#version 430\nlayout(local_size_x = 1) in;\nvoid main(){}", "");
    EXPECT_TRUE(program.IsLinked());
    // Checked while the program is still alive, when an entry for the empty name would be present.
    EXPECT_EQ(glComputeShader::Registry(), before);
}

TEST(glComputeShaderBuild, CompileErrorLogsInfoLogThenNumberedSource) {
    testsupport::TestWindow();
    RawLogCapture capture;
    glComputeShader program("#version 430\nlayout(local_size_x = 1) in;\nvoid main(){int a = }", "");
    EXPECT_FALSE(program.IsLinked());
    EXPECT_FALSE(program.GetLastError().empty());
    const auto messages = capture.Messages();
    // The count is exact: the error text comes first and the numbered source last. A failed vertex
    // stage logs the other way round, with the listing first under its own "Vert Shader Error: "
    // prefix.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Shader Error: " + std::string(program.GetLastError()) + "\n");
    EXPECT_TRUE(StartsWith(messages[1], "Shader Error: "));
    EXPECT_TRUE(StartsWith(messages[2], "Shader Error: 1\t#version 430\n2\tlayout(local_size_x = 1) in;"));
}

TEST(ShaderUniformSetters, EachSetsItsUniformAsTheProgramReadsIt) {
    testsupport::TestWindow();
    // Clears errors left by earlier GL calls, so that the check at the end speaks only for the
    // setters here.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Every uniform adds to the output colour. The linker may drop one that is unused, and its
    // location would then be -1.
    const char* fragment =
        "#version 430 compatibility\nuniform float F;uniform vec4 C;uniform vec4 V4;uniform vec4 Many[2];"
        "uniform vec3 D3;uniform vec3 F3;uniform mat4 M;out vec4 FragColor;"
        "void main(){FragColor = vec4(F) + C + V4 + Many[0] + Many[1] + vec4(D3 + F3, 0.0) + M[3];}";
    glShader program(kPassVertex, "", fragment);
    ASSERT_TRUE(program.IsLinked()) << program.GetLastError();
    const GLuint id = program.GetProgram();
    glUseProgram(id);
    auto read = [&](const char* name, int count) {
        // Room for a whole mat4, the largest uniform read here. The -1 filling lets a component
        // that was not written stand out, and the vector is then cut to the size asked for.
        std::vector<float> values(16, -1.0f);
        glGetUniformfv(id, glGetUniformLocation(id, name), values.data());
        values.resize(std::size_t(count));
        return values;
    };

    // The setter takes a pointer to a double. 0.25 is exact as a float, so nothing is lost in the
    // narrowing.
    const double f = 0.25;
    SetUniformFloat(glGetUniformLocation(id, "F"), &f);
    EXPECT_EQ(read("F", 1), (std::vector<float>{0.25f}));

    const Color color(255, 51, 0, 102);
    SetUniformColor(glGetUniformLocation(id, "C"), &color);
    // Channels are divided by 255: 51 becomes 0.2 and 102 becomes 0.4, with alpha last.
    EXPECT_EQ(read("C", 4), (std::vector<float>{1.0f, 0.2f, 0.0f, 0.4f}));

    const float four[4] = {1, 2, 3, 4};
    SetUniformFloat4(glGetUniformLocation(id, "V4"), four);
    EXPECT_EQ(read("V4", 4), (std::vector<float>{1, 2, 3, 4}));

    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in vec4s, not floats, so 2 takes all eight values and Many[1] receives the
    // second four.
    SetUniform4fv(glGetUniformLocation(id, "Many"), 2, eight);
    EXPECT_EQ(read("Many[1]", 4), (std::vector<float>{5, 6, 7, 8}));

    SetUniformVec3(glGetUniformLocation(id, "D3"), glm::dvec3(0.5, -1.5, 2.0));
    EXPECT_EQ(read("D3", 3), (std::vector<float>{0.5f, -1.5f, 2.0f}));
    SetUniformFloat3(glGetUniformLocation(id, "F3"), glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(read("F3", 3), (std::vector<float>{3, 4, 5}));

    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = float(i);
    // The floats are passed on without transposing, so elements 12 to 15 become column M[3].
    SetUniformMatrix4(glGetUniformLocation(id, "M"), matrix);
    EXPECT_EQ(read("M", 16), std::vector<float>(matrix, matrix + 16));

    // Location -1, as for a uniform the program lacks, is ignored.
    SetUniformFloat(-1, &f);
    SetUniformColor(-1, &color);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // A program deleted while in use is only marked for deletion, so it is taken out of use before
    // its object goes.
    glUseProgram(0);
}

namespace {

// GL reports bindings for the active unit only, so this switches to the unit asked about and back
// again. Callers can thus still check which unit SetUniformTexture left active.
GLuint BoundOnUnit(int unit, GLenum binding) {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    glActiveTexture(GLenum(active));
    return GLuint(bound);
}

}  // namespace

TEST(ShaderUniformSetters, TextureGoesToItsUnitAsTwoOrThreeDimensional) {
    testsupport::TestWindow();
    const char* fragment =
        "#version 430 compatibility\nuniform sampler2D Flat;uniform sampler3D Deep;out vec4 FragColor;"
        "void main(){FragColor = texture(Flat, vec2(0.5)) + texture(Deep, vec3(0.5));}";
    glShader program(kPassVertex, "", fragment);
    ASSERT_TRUE(program.IsLinked()) << program.GetLastError();
    const GLuint id = program.GetProgram();
    const GLint flatLocation = glGetUniformLocation(id, "Flat");
    const GLint deepLocation = glGetUniformLocation(id, "Deep");
    glUseProgram(id);

    TextureManager& textures = TextureManager::Instance();
    ASSERT_EQ(textures.Allocate("Uniform Test Flat", 2), 1);
    ASSERT_EQ(textures.Allocate("Uniform Test Deep", 3), 1);
    auto flat = textures.Get("Uniform Test Flat");
    auto deep = textures.Get("Uniform Test Deep");
    auto missing = textures.Get("Uniform Test Missing");
    // Two RGBA texels. The flat texture uses the first four floats, and the deep one uses all
    // eight as two slices of 1 by 1.
    const float texels[8] = {0.5f, 0.5f, 0.5f, 1.0f, 0.25f, 0.25f, 0.25f, 1.0f};
    ASSERT_EQ(flat->Upload2D(texels, 4, 1, 1, GL_FLOAT, GL_RGBA, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE), 1);
    ASSERT_EQ(deep->Upload3D(texels, 4, 1, 1, 2, GL_FLOAT, GL_RGBA, GL_RGBA8), 1);

    // Nothing is bound for location -1, a null handle or the "Null" handle.
    SetUniformTexture(-1, flat.get(), 4);
    SetUniformTexture(flatLocation, nullptr, 4);
    SetUniformTexture(flatLocation, missing.get(), 4);
    EXPECT_EQ(BoundOnUnit(4, GL_TEXTURE_BINDING_2D), 0u);
    GLint sampler = -1;
    glGetUniformiv(id, flatLocation, &sampler);
    // Samplers start at 0 after linking, so 0 shows that the ignored calls did not write unit 4
    // either.
    EXPECT_EQ(sampler, 0);

    SetUniformTexture(flatLocation, flat.get(), 3);
    SetUniformTexture(deepLocation, deep.get(), 5);
    glGetUniformiv(id, flatLocation, &sampler);
    // A sampler holds the plain unit number, not the GL_TEXTURE3 constant or the texture's id.
    EXPECT_EQ(sampler, 3);
    glGetUniformiv(id, deepLocation, &sampler);
    EXPECT_EQ(sampler, 5);
    EXPECT_EQ(BoundOnUnit(3, GL_TEXTURE_BINDING_2D), flat->GetId());
    EXPECT_EQ(BoundOnUnit(5, GL_TEXTURE_BINDING_3D), deep->GetId());
    // The deep texture goes to the 3D target alone, leaving the 2D target of the same unit empty.
    EXPECT_EQ(BoundOnUnit(5, GL_TEXTURE_BINDING_2D), 0u);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // Empties both targets on the units used, so that later tests do not find these textures
    // bound.
    for (int unit : {3, 5}) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    textures.Release(flat);
    textures.Release(deep);
    // The handle for the unknown name is released like the others, though no texture was allocated
    // under it.
    textures.Release(missing);
    // The last release deleted each texture.
    EXPECT_EQ(textures.Deallocate("Uniform Test Flat"), TextureResult::NotFound);
    EXPECT_EQ(textures.Deallocate("Uniform Test Deep"), TextureResult::NotFound);
}

TEST(ShaderRelease, ProgramsReleasedWithoutAContextAreDeletedByTheMainThread) {
    testsupport::TestWindow();
    auto program = std::make_unique<glShader>(kPassVertex, "", kRedFragment);
    // The id is kept apart because the object is gone by the time it is checked.
    const GLuint id = program->GetProgram();
    ASSERT_TRUE(glIsProgram(id));
    std::thread([&program] { program.reset(); }).join();
    EXPECT_TRUE(glIsProgram(id)) << "a thread without a context cannot delete it";
    // Runs the waiting deletion on this thread, which has the context.
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(glIsProgram(id));
}
