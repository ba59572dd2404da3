// The ray caster against VTK 9's volume mappers, in the same run under the
// same llvmpipe, 512 x 512, the camera orbiting the volume, on two scenes:
// - the ball: a 256^3 float ball with a textured interior in empty
//   surroundings, seen whole from afar;
// - the ramp: a 256^3 float volume of smooth waves filling the whole cube,
//   seen from close by so that it fills most of the picture, through a
//   table that ramps smoothly from transparent to faint, so most rays cross
//   the whole volume.
// Each scene is drawn shaded and unshaded (ours with every light off and
// full ambient light, VTK's with shading off). VTK's GPU mapper
// (vtkOpenGLGPUVolumeRayCastMapper through the factory, the ball shaded
// only) and its fixed-point mapper get the same voxels, the same colours
// and opacities (ours per sample, VTK's per unit length at the same sample
// distance) and the same sample distance, automatic adjustment off. Every
// frame ends with a finish on every side. Goal: at least 1.5 times the
// fixed-point mapper's frame rate (vs_fixed_point_mapper >= 1.5), the mark
// on llvmpipe. The floor (RayMarchFloor.h), a minimal marcher of either
// scene lit by a headlight, runs in the same run too: vs_floor is our
// shaded frame rate over its rate (goal on the ball: at least 0.667). The
// floor's counting variant counts the samples it takes in a frame, and
// every side reports its processor time over that count
// (cpu_ns_per_floor_sample), so the two marchers compare per sample.
//
// Throughput counts frames (shown as bytes_per_second). Under a loaded
// machine the wall clock swings from run to run, so every side also counts
// the processor time of the whole process (llvmpipe's and VTK's threads
// included) per frame, cpu_ms, and ours sets it against VTK's
// (cpu_vs_gpu_mapper, cpu_vs_fixed_point_mapper: frames per processor
// second, ours over theirs). The passes are also timed one by one
// (BM_RayCasterPass: 0 depth peeling, 1 bounds, 2 ray casting, 3 lighting).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkFloatArray.h>
#include <vtkGPUVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/GLState.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/RayMarchFloor.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/raycast/RayCastOccupancy.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr int Side = 512;
constexpr int VolumeSide = 256;
constexpr double Radius = 100.0;
// Degrees the camera moves round the volume per frame.
constexpr double OrbitStep = 3.0;

enum SceneKind : int { BallScene = 0, RampScene = 1 };

// Empty outside the ball; inside a value of 0.3 to 0.9 that varies in
// waves, so rays composite through texture rather than a flat fill.
float BallValue(int x, int y, int z) {
    const double c = VolumeSide / 2.0;
    const double r = std::sqrt((x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c) + (z + 0.5 - c) * (z + 0.5 - c));
    if (r > Radius) return 0.0f;
    return float(0.6 + 0.3 * std::sin(x * 0.15) * std::sin(y * 0.15) * std::sin(z * 0.15));
}

// Long smooth waves between 0.1 and 0.9 through the whole cube.
float RampValue(int x, int y, int z) {
    return float(0.5 + 0.2 * std::sin(x * 0.031 + 0.4) * std::cos(y * 0.023) + 0.2 * std::sin(z * 0.027 + y * 0.011));
}

// What tells the scenes apart: their voxels, their table (from transparent
// at the low end to the scene's opacity at the top, colour from Low's to
// High's) and the camera's distance from the volume's centre.
struct SceneSetup {
    float (*value)(int x, int y, int z);
    TransferFunctionPreset low, high;
    float opacity;
    double distance;
};

const SceneSetup& SetupOf(SceneKind kind) {
    // The ball: from transparent dark red at its lower threshold to opaque
    // warm white at the top.
    static const SceneSetup ball{BallValue, {0.2f, 0.0f, Color(120, 20, 20, 255)},
                                 {1.0f, 1.0f, Color(255, 230, 200, 255)}, 0.1f, 600.0};
    // The ramp: faint enough that most rays run through the whole cube.
    static const SceneSetup ramp{RampValue, {0.05f, 0.0f, Color(40, 60, 140, 255)},
                                 {1.0f, 1.0f, Color(250, 240, 180, 255)}, 0.012f, 500.0};
    return kind == BallScene ? ball : ramp;
}

const char* NameOf(SceneKind kind) { return kind == BallScene ? "ball" : "ramp"; }

// The scene a benchmark argument names.
SceneKind KindOf(int64_t argument) { return argument == 0 ? BallScene : RampScene; }

struct Scene {
    SceneKind kind = BallScene;
    platform::GLWindow* window = nullptr;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    BasicVolumeTexture::Pointer volume;
    std::shared_ptr<VolumeTexture> set;
    VolumeDepthPeel peel;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
    double angle = 0.0;
};

Scene* MakeScene(SceneKind kind) {
    auto* scene = new Scene();
    scene->kind = kind;
    scene->window = NeedBenchWindow("Velkora ray caster benchmark", 64, 64);
    // A VTK side run before may have left its own context current.
    platform::GLWindow::ReleaseCurrentContext();
    if (!scene->window->MakeRenderContextCurrent()) return scene;
    glCreateRenderbuffers(1, &scene->colour);
    glNamedRenderbufferStorage(scene->colour, GL_RGBA8, Side, Side);
    glCreateRenderbuffers(1, &scene->depth);
    glNamedRenderbufferStorage(scene->depth, GL_DEPTH24_STENCIL8, Side, Side);
    glCreateFramebuffers(1, &scene->framebuffer);
    glNamedFramebufferRenderbuffer(scene->framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene->colour);
    glNamedFramebufferRenderbuffer(scene->framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scene->depth);

    const SceneSetup& setup = SetupOf(kind);
    const String name = String("Ray Caster Bench ") + NameOf(kind);
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->dimensions = glm::ivec3(VolumeSide);
    volume->spacing = glm::dvec3(1.0);
    volume->internalFormat = GL_R32F;
    volume->levelCount = 256;
    volume->AllocateVoxels();
    std::size_t i = 0;
    for (int z = 0; z < VolumeSide; ++z)
        for (int y = 0; y < VolumeSide; ++y)
            for (int x = 0; x < VolumeSide; ++x) volume->voxels[i++] = setup.value(x, y, z);
    volume->transferFunction.SetPresets({setup.low, setup.high});
    if (!volume->CreateGLTextures()) return scene;
    volume->lowerThreshold = setup.low.location;
    volume->upperThreshold = 1.0f;
    static_cast<void>(volume->ThresholdBinaryProgram());
    volume->UpdateWindow();
    scene->volume = volume;
    scene->set = std::make_shared<VolumeTexture>();
    scene->set->AddVolume(volume);
    return scene;
}

Scene& TheScene(SceneKind kind) {
    static Scene* scenes[2] = {};
    Scene*& scene = scenes[kind];
    if (!scene) scene = MakeScene(kind);
    return *scene;
}

// Shaded: the scene's default lights. Unshaded: every light off and the
// ambient light whole, so the lighting pass leaves the colours as they are.
LightingSettings LightingFor(bool shaded) {
    LightingSettings lighting = LightingSettings::SceneDefaults();
    if (shaded) return lighting;
    for (LightingSettings::Light& light : lighting.Lights) light.Enabled = false;
    lighting.LightingAmbientContribution = 1.0f;
    return lighting;
}

// The drawing settings and lights the scene is drawn with.
void UseSettingsOf(const Scene& scene, bool shaded) {
    const float opacity = SetupOf(scene.kind).opacity;
    CurrentSettings.Update([opacity](CurrentDrawSettings& s) {
        s.Opacity3DScan = opacity;
        s.UseConfocal = false;
        s.UseNearPlane = false;
        s.ClipPlaneActive = -1;
        s.ClipSphereActive = false;
        s.VolumeUsePreInt = false;
        s.VolumeUseLuminance = false;
    });
    CurrentSettings.BeginFrame();
    CurrentLighting.Set(LightingFor(shaded));
    CurrentLighting.BeginFrame();
}

glm::dvec3 VolumeCentre(const Scene& scene) {
    return glm::dvec3(glm::inverse(scene.volume->GetTextureMatrix() * scene.set->GetModelMatrix()) *
                      glm::dvec4(0.5, 0.5, 0.5, 1.0));
}

glm::dmat4 Projection() { return glm::perspective(glm::radians(30.0), 1.0, 10.0, 2000.0); }

struct View {
    glm::dvec3 eye;
    glm::dmat4 matrix;
};

// Where the camera is `angle` degrees round the volume, seen from `distance`.
glm::dvec3 OrbitOffset(double angle, double distance) {
    const double a = glm::radians(angle);
    return distance * glm::dvec3(std::sin(a), 0.3, std::cos(a));
}

View ViewAt(const Scene& scene, double angle) {
    const glm::dvec3 centre = VolumeCentre(scene);
    const glm::dvec3 eye = centre + OrbitOffset(angle, SetupOf(scene.kind).distance);
    return View{eye, glm::lookAt(eye, centre, glm::dvec3(0.0, 1.0, 0.0))};
}

// The next orbit position: the camera's matrices loaded, the scene handed over.
void NextView(Scene& scene) {
    scene.angle += OrbitStep;
    const View view = ViewAt(scene, scene.angle);
    scene.camera->SecondViewMatrix = view.matrix;
    scene.camera->Position = view.eye;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(Projection()));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(glm::value_ptr(view.matrix));
    VolumeDepthPeel::SetScene({scene.set, VolumeCentre(scene)});
}

void NoMeshes(const glm::dmat4&) {}

// Processor time of every thread of the process since it was made.
class ProcessorTimer {
public:
    explicit ProcessorTimer(benchmark::State& state) : state_(state), start_(Now()) {}

    // Frames per processor second; shows the milliseconds per frame.
    double Finish() {
        const double seconds = Now() - start_;
        const double frames = double(state_.iterations());
        if (frames > 0) state_.counters["cpu_ms"] = 1000.0 * seconds / frames;
        return seconds > 0 ? frames / seconds : 0.0;
    }

private:
    static double Now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }

    benchmark::State& state_;
    double start_;
};

// VTK's side: its own window and context, the same voxels and table.
struct VtkSide {
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkVolume> volume;
    vtkNew<vtkVolumeProperty> property;
    vtkNew<vtkImageData> image;
    vtkSmartPointer<vtkVolumeMapper> mapper;

    double distance;

    VtkSide(vtkSmartPointer<vtkVolumeMapper> chosen, const Scene& scene, bool shaded, float sampleDistance)
        : mapper(std::move(chosen)), distance(SetupOf(scene.kind).distance) {
        const BasicVolumeTexture& ours = *scene.volume;
        const SceneSetup& setup = SetupOf(scene.kind);
        const TransferFunctionPreset& low = setup.low;
        const TransferFunctionPreset& high = setup.high;
        image->SetDimensions(VolumeSide, VolumeSide, VolumeSide);
        image->SetSpacing(1.0, 1.0, 1.0);
        vtkNew<vtkFloatArray> values;
        values->SetNumberOfComponents(1);
        values->SetNumberOfTuples(vtkIdType(ours.voxels.size()));
        for (std::size_t i = 0; i < ours.voxels.size(); ++i) values->SetValue(vtkIdType(i), ours.voxels[i]);
        image->GetPointData()->SetScalars(values);
        vtkNew<vtkColorTransferFunction> colours;
        colours->AddRGBPoint(low.location, low.color.r / 255.0, low.color.g / 255.0, low.color.b / 255.0);
        colours->AddRGBPoint(high.location, high.color.r / 255.0, high.color.g / 255.0, high.color.b / 255.0);
        vtkNew<vtkPiecewiseFunction> opacities;
        opacities->AddPoint(0.0, 0.0);
        opacities->AddPoint(low.location, low.alpha * setup.opacity);
        opacities->AddPoint(high.location, high.alpha * setup.opacity);
        property->SetColor(colours);
        property->SetScalarOpacity(opacities);
        property->SetScalarOpacityUnitDistance(sampleDistance);
        property->SetInterpolationTypeToLinear();
        property->SetShade(shaded ? 1 : 0);
        mapper->SetInputData(image);
        if (auto* gpu = vtkGPUVolumeRayCastMapper::SafeDownCast(mapper)) {
            gpu->SetAutoAdjustSampleDistances(0);
            gpu->SetSampleDistance(sampleDistance);
        }
        if (auto* fixed = vtkFixedPointVolumeRayCastMapper::SafeDownCast(mapper)) {
            fixed->SetAutoAdjustSampleDistances(0);
            fixed->SetSampleDistance(sampleDistance);
            fixed->SetInteractiveSampleDistance(sampleDistance);
            fixed->SetImageSampleDistance(1.0);
        }
        volume->SetMapper(mapper);
        volume->SetProperty(property);
        renderer->AddVolume(volume);
        renderer->SetBackground(0.0, 0.0, 0.0);
        window->SetOffScreenRendering(1);
        window->SetSize(Side, Side);
        window->AddRenderer(renderer);
        vtkCamera* camera = renderer->GetActiveCamera();
        const double c = VolumeSide / 2.0 - 0.5;
        camera->SetFocalPoint(c, c, c);
        camera->SetViewAngle(30.0);
        camera->SetViewUp(0.0, 1.0, 0.0);
    }

    void Frame(double angle) {
        const double c = VolumeSide / 2.0 - 0.5;
        const glm::dvec3 offset = OrbitOffset(angle, distance);
        renderer->GetActiveCamera()->SetPosition(c + offset.x, c + offset.y, c + offset.z);
        renderer->GetActiveCamera()->SetClippingRange(10.0, 2000.0);
        window->Render();
        window->WaitForCompletion();
    }
};

// The benchmarks' arguments: the scene kind, then 1 shaded or 0 unshaded.
// Baselines are kept under the task and this pair's number.
struct Case {
    SceneKind kind;
    bool shaded;
    int64_t key() const { return 2 * int64_t(kind) + (shaded ? 1 : 0); }
    std::string Label() const { return std::string(NameOf(kind)) + (shaded ? ", shaded" : ", unshaded"); }
};

Case CaseOf(const benchmark::State& state) {
    return Case{KindOf(state.range(0)), state.range(1) != 0};
}

void RunVtk(benchmark::State& state, vtkSmartPointer<vtkVolumeMapper> mapper, const char* task) {
    const Case which = CaseOf(state);
    Scene& scene = TheScene(which.kind);
    if (!scene.volume) {
        state.SkipWithError("upload failed");
        return;
    }
    VtkSide vtk(std::move(mapper), scene, which.shaded,
                VolumeDepthPeel::StepSizeFor(scene.volume->spacing, glm::dmat4(1.0)));
    double angle = 0.0;
    vtk.Frame(angle);  // the first frame uploads the volume: not timed
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) vtk.Frame(angle += OrbitStep);
    RecordBaseline(task, which.key(), timer.Finish(1));
    RecordBaseline(std::string(task) + " cpu", which.key(), processor.Finish());
    state.SetLabel(std::string(vtk.mapper->GetClassName()) + ", " + which.Label());
}

void BM_VtkGpuMapper(benchmark::State& state) {
    RunVtk(state, vtkSmartPointer<vtkGPUVolumeRayCastMapper>::New(), "vtk gpu");
}

void BM_VtkFixedPointMapper(benchmark::State& state) {
    RunVtk(state, vtkSmartPointer<vtkFixedPointVolumeRayCastMapper>::New(), "vtk fixed point");
}

// The scene's transfer function as 256 texels over values 0 to 1, as VTK
// gets it: nothing below the lower threshold, then colour and alpha from
// the low preset to the high one.
std::vector<glm::vec4> FloorTable(SceneKind kind) {
    const SceneSetup& setup = SetupOf(kind);
    const TransferFunctionPreset& low = setup.low;
    const TransferFunctionPreset& high = setup.high;
    std::vector<glm::vec4> table(256, glm::vec4(0.0f));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const float value = float(i) / float(table.size() - 1);
        if (value < low.location) continue;
        const float f = (value - low.location) / (high.location - low.location);
        const auto channel = [&](std::uint8_t from, std::uint8_t to) { return (from + f * (to - from)) / 255.0f; };
        table[i] = glm::vec4(channel(low.color.r, high.color.r), channel(low.color.g, high.color.g),
                             channel(low.color.b, high.color.b),
                             (low.alpha + f * (high.alpha - low.alpha)) * setup.opacity);
    }
    return table;
}

bool Ready(benchmark::State& state, Scene& scene, bool shaded) {
    if (!scene.volume) {
        state.SkipWithError("upload failed");
        return false;
    }
    // VTK made its own context current behind SDL's back: SDL still takes
    // ours for current and would skip the switch, so it lets go first.
    platform::GLWindow::ReleaseCurrentContext();
    if (!scene.window->MakeRenderContextCurrent()) {
        state.SkipWithError("no context");
        return false;
    }
    GL::DefaultFramebuffer = 0;
    glDisable(GL_CULL_FACE);
    UseSettingsOf(scene, shaded);
    return true;
}

// The samples the floor takes per frame, by scene: what the processor
// time per sample of either side is counted against.
double& FloorSamples(SceneKind kind) {
    static double samples[2] = {};
    return samples[kind];
}

// Processor nanoseconds per frame over the floor's samples per frame, from
// the cpu_ms counter the processor timer left.
void ReportNanosecondsPerSample(benchmark::State& state, SceneKind kind) {
    const auto found = state.counters.find("cpu_ms");
    if (found != state.counters.end() && FloorSamples(kind) > 0)
        state.counters["cpu_ns_per_floor_sample"] = found->second * 1.0e6 / FloorSamples(kind);
}

// The floor of the scene, shaded by its headlight: the scene kind.
void BM_RayMarchFloor(benchmark::State& state) {
    const SceneKind kind = KindOf(state.range(0));
    Scene& scene = TheScene(kind);
    if (!Ready(state, scene, true)) return;
    RayMarchFloor floor(scene.volume->voxels.data(), VolumeSide, FloorTable(kind));
    if (!floor.Ready()) {
        state.SkipWithError("the floor's program did not link");
        return;
    }
    RayMarchFloor::Frame frame;
    frame.width = frame.height = Side;
    frame.worldToTexture = scene.volume->GetTextureMatrix() * scene.set->GetModelMatrix();
    frame.shape = kind == BallScene ? RayMarchFloor::Shape::Ball : RayMarchFloor::Shape::Cube;
    frame.radius = kind == BallScene ? float(Radius / VolumeSide) : 0.5f;
    frame.step = float(VolumeDepthPeel::StepSizeFor(scene.volume->spacing, glm::dmat4(1.0)));
    frame.lowThreshold = SetupOf(kind).low.location;
    double angle = 0.0;
    const auto next = [&] {
        const View view = ViewAt(scene, angle += OrbitStep);
        frame.viewProjection = Projection() * view.matrix;
        frame.eye = view.eye;
        glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    // The counting variant's frame builds the program's variant and counts
    // the samples of one view of the orbit (they barely change round it).
    next();
    FloorSamples(kind) = double(floor.CountSamples(frame));
    glFinish();
    // A floor that draws nothing would be fast for nothing: the volume
    // covers the middle of the picture.
    std::uint8_t centre[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.framebuffer);
    glReadPixels(Side / 2, Side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (centre[3] == 0) {
        state.SkipWithError("the floor drew nothing where the volume is");
        return;
    }
    next();
    floor.Render(frame);  // builds the timed program's variant: not timed
    glFinish();
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) {
        next();
        floor.Render(frame);
        glFinish();
    }
    RecordBaseline("floor", kind, timer.Finish(1));
    RecordBaseline("floor cpu", kind, processor.Finish());
    ReportNanosecondsPerSample(state, kind);
    state.counters["samples_per_frame"] = FloorSamples(kind);
    state.SetLabel(NameOf(kind));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderFrame(Scene& scene) {
    NextView(scene);
    scene.peel.Render(scene.framebuffer, Side, Side, scene.camera, glm::dmat4(1.0), NoMeshes);
    glFinish();
}

// The share of the picture's pixels that are not empty, over the last frame.
double CoveredShare(const Scene& scene) {
    std::vector<std::uint8_t> pixels(std::size_t(Side) * Side * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.framebuffer);
    glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::size_t covered = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        covered += (pixels[i] | pixels[i + 1] | pixels[i + 2] | pixels[i + 3]) != 0 ? 1 : 0;
    return double(covered) / double(std::size_t(Side) * Side);
}

void BM_RayCasterRender(benchmark::State& state) {
    const Case which = CaseOf(state);
    Scene& scene = TheScene(which.kind);
    if (!Ready(state, scene, which.shaded)) return;
    // The first render builds the programs and the images: not timed.
    RenderFrame(scene);
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) RenderFrame(scene);
    const double rate = timer.Finish(1);
    const double processorRate = processor.Finish();
    ReportAgainstBaseline(state, "vtk gpu", which.key(), rate, "vs_gpu_mapper");
    ReportAgainstBaseline(state, "vtk fixed point", which.key(), rate, "vs_fixed_point_mapper");
    ReportAgainstBaseline(state, "vtk gpu cpu", which.key(), processorRate, "cpu_vs_gpu_mapper");
    ReportAgainstBaseline(state, "vtk fixed point cpu", which.key(), processorRate, "cpu_vs_fixed_point_mapper");
    if (which.shaded) {
        ReportAgainstBaseline(state, "floor", which.kind, rate, "vs_floor");
        ReportAgainstBaseline(state, "floor cpu", which.kind, processorRate, "cpu_vs_floor");
    }
    ReportNanosecondsPerSample(state, which.kind);
    state.counters["step"] = VolumeDepthPeel::GetStepSize();
    state.counters["covered"] = CoveredShare(scene);
    // Both sides run in this process, so llvmpipe has the same threads for each.
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(which.Label() + ", LP_NUM_THREADS=" + std::string(threads ? threads : "unset"));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The scene with one whole frame rendered, so a pass alone finds the images
// the passes before it leave; null when it cannot render.
Scene* SceneAfterOneFrame(benchmark::State& state, SceneKind kind) {
    Scene& scene = TheScene(kind);
    if (!Ready(state, scene, true)) return nullptr;
    RenderFrame(scene);
    return &scene;
}

// One pass alone, shaded, over the images the passes before it left:
// the scene kind, then the pass.
void BM_RayCasterPass(benchmark::State& state) {
    const SceneKind kind = KindOf(state.range(0));
    Scene* ready = SceneAfterOneFrame(state, kind);
    if (!ready) return;
    Scene& scene = *ready;
    VolumeDepthPeel& peel = scene.peel;
    const auto pass = state.range(1);
    ProcessorTimer processor(state);
    for (auto _ : state) {
        if (pass == 0) peel.DepthPass(Side, Side, scene.camera, glm::dmat4(1.0), NoMeshes);
        if (pass == 1) peel.AlignmentPass(Side, Side, scene.camera, glm::dmat4(1.0));
        if (pass == 2) peel.RayCastPass(Side, Side, scene.camera, glm::dmat4(1.0));
        if (pass == 3) peel.LightingPass(Side, Side, scene.camera, glm::dmat4(1.0));
        glFinish();
    }
    processor.Finish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const char* const names[] = {"depth peeling", "bounds", "ray casting", "lighting"};
    state.SetLabel(std::string(NameOf(kind)) + ", " + names[pass]);
}

// The ray-cast pass alone on the ball while the camera orbits: 0 with
// nothing else changing, so the occupancy grid is kept; 1 with the lower
// threshold nudged every frame, so the grid is built and uploaded every
// frame, as every frame did before the grid was kept.
void BM_RayCastOccupancy(benchmark::State& state) {
    Scene* ready = SceneAfterOneFrame(state, BallScene);
    if (!ready) return;
    Scene& scene = *ready;
    VolumeDepthPeel& peel = scene.peel;
    const bool nudged = state.range(0) == 1;
    const float lowThreshold = SetupOf(BallScene).low.location;
    const std::uint64_t builds = raycastoccupancy::BuildCount();
    ProcessorTimer processor(state);
    bool odd = false;
    for (auto _ : state) {
        NextView(scene);
        if (nudged) scene.volume->lowerThreshold = lowThreshold + ((odd = !odd) ? 1e-4f : 0.0f);
        peel.RayCastPass(Side, Side, scene.camera, glm::dmat4(1.0));
        glFinish();
    }
    processor.Finish();
    scene.volume->lowerThreshold = lowThreshold;
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["builds_per_frame"] = double(raycastoccupancy::BuildCount() - builds) / frames;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.SetLabel(nudged ? "grid built every frame" : "grid kept");
}

// Every scene, shaded and unshaded.
void AllCases(benchmark::internal::Benchmark* b) {
    for (int kind : {BallScene, RampScene})
        for (int shaded : {1, 0}) b->Args({kind, shaded});
}

}  // namespace

BENCHMARK(BM_VtkGpuMapper)->Args({BallScene, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VtkFixedPointMapper)->Apply(AllCases)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayMarchFloor)->DenseRange(BallScene, RampScene)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayCasterRender)->Apply(AllCases)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayCasterPass)
    ->ArgsProduct({{BallScene, RampScene}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_RayCastOccupancy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
