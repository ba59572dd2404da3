// The ray caster against VTK 9's volume mappers, in the same run under the
// same llvmpipe: a 256^3 float ball with a textured interior in empty
// surroundings, 512 x 512, shaded, the camera orbiting the ball. VTK's GPU
// mapper (vtkOpenGLGPUVolumeRayCastMapper through the factory) and its
// fixed-point mapper get the same voxels, the same colours and opacities
// (ours per sample, VTK's per unit length at the same sample distance) and
// the same sample distance, automatic adjustment off. Every frame ends with
// a finish on every side. Goal: at least 1.5 times the GPU mapper's frame
// rate (vs_gpu_mapper >= 1.5); the fixed-point mapper's rate is the mark.
// The floor (RayMarchFloor.h), a minimal marcher of the same ball, runs in
// the same run too: vs_floor is our frame rate over its rate.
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
constexpr float LowThreshold = 0.2f;
constexpr float Opacity = 0.1f;
// Degrees the camera moves round the ball per frame.
constexpr double OrbitStep = 3.0;
constexpr double Distance = 600.0;

// Empty outside the ball; inside a value of 0.3 to 0.9 that varies in
// waves, so rays composite through texture rather than a flat fill.
float BallValue(int x, int y, int z) {
    const double c = VolumeSide / 2.0;
    const double r = std::sqrt((x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c) + (z + 0.5 - c) * (z + 0.5 - c));
    if (r > Radius) return 0.0f;
    return float(0.6 + 0.3 * std::sin(x * 0.15) * std::sin(y * 0.15) * std::sin(z * 0.15));
}

// The table: from transparent dark red at the lower threshold to opaque
// warm white at the top.
const TransferFunctionPreset Low{LowThreshold, 0.0f, Color(120, 20, 20, 255)};
const TransferFunctionPreset High{1.0f, 1.0f, Color(255, 230, 200, 255)};

struct Scene {
    platform::GLWindow* window = nullptr;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    BasicVolumeTexture::Pointer volume;
    std::shared_ptr<VolumeTexture> set;
    VolumeDepthPeel peel;
    std::shared_ptr<Camera> camera = std::make_shared<Camera>();
    double angle = 0.0;
};

Scene& TheScene() {
    static Scene* scene = nullptr;
    if (scene) return *scene;
    scene = new Scene();
    scene->window = NeedBenchWindow("Velkora ray caster benchmark", 64, 64);
    glCreateRenderbuffers(1, &scene->colour);
    glNamedRenderbufferStorage(scene->colour, GL_RGBA8, Side, Side);
    glCreateRenderbuffers(1, &scene->depth);
    glNamedRenderbufferStorage(scene->depth, GL_DEPTH24_STENCIL8, Side, Side);
    glCreateFramebuffers(1, &scene->framebuffer);
    glNamedFramebufferRenderbuffer(scene->framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene->colour);
    glNamedFramebufferRenderbuffer(scene->framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scene->depth);

    const String name("Ray Caster Bench Ball");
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
            for (int x = 0; x < VolumeSide; ++x) volume->voxels[i++] = BallValue(x, y, z);
    volume->transferFunction.SetPresets({Low, High});
    if (!volume->CreateGLTextures()) return *scene;
    volume->lowerThreshold = LowThreshold;
    volume->upperThreshold = 1.0f;
    static_cast<void>(volume->ThresholdBinaryProgram());
    volume->UpdateWindow();
    scene->volume = volume;
    scene->set = std::make_shared<VolumeTexture>();
    scene->set->AddVolume(volume);
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Opacity3DScan = Opacity;
        s.UseConfocal = false;
        s.UseNearPlane = false;
        s.ClipPlaneActive = -1;
        s.ClipSphereActive = false;
        s.VolumeUsePreInt = false;
        s.VolumeUseLuminance = false;
    });
    CurrentSettings.BeginFrame();
    CurrentLighting.Set(LightingSettings::SceneDefaults());
    CurrentLighting.BeginFrame();
    return *scene;
}

glm::dvec3 BallCentre(const Scene& scene) {
    return glm::dvec3(glm::inverse(scene.volume->GetTextureMatrix() * scene.set->GetModelMatrix()) *
                      glm::dvec4(0.5, 0.5, 0.5, 1.0));
}

glm::dmat4 Projection() { return glm::perspective(glm::radians(30.0), 1.0, 10.0, 2000.0); }

struct View {
    glm::dvec3 eye;
    glm::dmat4 matrix;
};

// The camera at `angle` degrees round the ball.
View ViewAt(const Scene& scene, double angle) {
    const glm::dvec3 centre = BallCentre(scene);
    const double a = glm::radians(angle);
    const glm::dvec3 eye = centre + Distance * glm::dvec3(std::sin(a), 0.3, std::cos(a));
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
    VolumeDepthPeel::SetScene({scene.set, BallCentre(scene)});
}

bool Ready(benchmark::State& state, Scene& scene) {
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
    return true;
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

    explicit VtkSide(vtkSmartPointer<vtkVolumeMapper> chosen, const BasicVolumeTexture& ours, float sampleDistance)
        : mapper(std::move(chosen)) {
        image->SetDimensions(VolumeSide, VolumeSide, VolumeSide);
        image->SetSpacing(1.0, 1.0, 1.0);
        vtkNew<vtkFloatArray> values;
        values->SetNumberOfComponents(1);
        values->SetNumberOfTuples(vtkIdType(ours.voxels.size()));
        for (std::size_t i = 0; i < ours.voxels.size(); ++i) values->SetValue(vtkIdType(i), ours.voxels[i]);
        image->GetPointData()->SetScalars(values);
        vtkNew<vtkColorTransferFunction> colours;
        colours->AddRGBPoint(Low.location, Low.color.r / 255.0, Low.color.g / 255.0, Low.color.b / 255.0);
        colours->AddRGBPoint(High.location, High.color.r / 255.0, High.color.g / 255.0, High.color.b / 255.0);
        vtkNew<vtkPiecewiseFunction> opacities;
        opacities->AddPoint(0.0, 0.0);
        opacities->AddPoint(Low.location, Low.alpha * Opacity);
        opacities->AddPoint(High.location, High.alpha * Opacity);
        property->SetColor(colours);
        property->SetScalarOpacity(opacities);
        property->SetScalarOpacityUnitDistance(sampleDistance);
        property->SetInterpolationTypeToLinear();
        property->ShadeOn();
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
        const double a = glm::radians(angle);
        renderer->GetActiveCamera()->SetPosition(c + Distance * std::sin(a), c + Distance * 0.3,
                                                 c + Distance * std::cos(a));
        renderer->GetActiveCamera()->SetClippingRange(10.0, 2000.0);
        window->Render();
        window->WaitForCompletion();
    }
};

void RunVtk(benchmark::State& state, vtkSmartPointer<vtkVolumeMapper> mapper, const char* task) {
    Scene& scene = TheScene();
    if (!scene.volume) {
        state.SkipWithError("upload failed");
        return;
    }
    VtkSide vtk(std::move(mapper), *scene.volume,
                VolumeDepthPeel::StepSizeFor(scene.volume->spacing, glm::dmat4(1.0)));
    double angle = 0.0;
    vtk.Frame(angle);  // the first frame uploads the volume: not timed
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) vtk.Frame(angle += OrbitStep);
    RecordBaseline(task, 0, timer.Finish(1));
    RecordBaseline(std::string(task) + " cpu", 0, processor.Finish());
    state.SetLabel(vtk.mapper->GetClassName());
}

void BM_VtkGpuMapper(benchmark::State& state) {
    RunVtk(state, vtkSmartPointer<vtkGPUVolumeRayCastMapper>::New(), "vtk gpu");
}

void BM_VtkFixedPointMapper(benchmark::State& state) {
    RunVtk(state, vtkSmartPointer<vtkFixedPointVolumeRayCastMapper>::New(), "vtk fixed point");
}

// The transfer function as 256 texels over values 0 to 1, as VTK gets it:
// nothing below the lower threshold, then colour and alpha from Low to High.
std::vector<glm::vec4> FloorTable() {
    std::vector<glm::vec4> table(256, glm::vec4(0.0f));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const float value = float(i) / float(table.size() - 1);
        if (value < Low.location) continue;
        const float f = (value - Low.location) / (High.location - Low.location);
        const auto channel = [&](std::uint8_t low, std::uint8_t high) { return (low + f * (high - low)) / 255.0f; };
        table[i] = glm::vec4(channel(Low.color.r, High.color.r), channel(Low.color.g, High.color.g),
                             channel(Low.color.b, High.color.b), (Low.alpha + f * (High.alpha - Low.alpha)) * Opacity);
    }
    return table;
}

void BM_RayMarchFloor(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!Ready(state, scene)) return;
    RayMarchFloor floor(scene.volume->voxels.data(), VolumeSide, FloorTable());
    if (!floor.Ready()) {
        state.SkipWithError("the floor's program did not link");
        return;
    }
    const glm::dmat4 worldToTexture = scene.volume->GetTextureMatrix() * scene.set->GetModelMatrix();
    const float step = float(VolumeDepthPeel::StepSizeFor(scene.volume->spacing, glm::dmat4(1.0)));
    double angle = 0.0;
    const auto frame = [&] {
        const View view = ViewAt(scene, angle += OrbitStep);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        floor.Render(Side, Side, Projection() * view.matrix, view.eye, worldToTexture,
                     float(Radius / VolumeSide), step, LowThreshold);
        glFinish();
    };
    frame();  // builds the program's variant: not timed
    // A floor that draws nothing would be fast for nothing: the ball covers
    // the middle of the picture.
    std::uint8_t centre[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.framebuffer);
    glReadPixels(Side / 2, Side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (centre[3] == 0) {
        state.SkipWithError("the floor drew nothing where the ball is");
        return;
    }
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) frame();
    RecordBaseline("floor", 0, timer.Finish(1));
    RecordBaseline("floor cpu", 0, processor.Finish());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void BM_RayCasterRender(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!Ready(state, scene)) return;
    NextView(scene);
    // The first render builds the programs and the images: not timed.
    scene.peel.Render(scene.framebuffer, Side, Side, scene.camera, glm::dmat4(1.0), NoMeshes);
    glFinish();
    ThroughputTimer timer(state);
    ProcessorTimer processor(state);
    for (auto _ : state) {
        NextView(scene);
        scene.peel.Render(scene.framebuffer, Side, Side, scene.camera, glm::dmat4(1.0), NoMeshes);
        glFinish();
    }
    const double rate = timer.Finish(1);
    const double processorRate = processor.Finish();
    ReportAgainstBaseline(state, "vtk gpu", 0, rate, "vs_gpu_mapper");
    ReportAgainstBaseline(state, "vtk fixed point", 0, rate, "vs_fixed_point_mapper");
    ReportAgainstBaseline(state, "vtk gpu cpu", 0, processorRate, "cpu_vs_gpu_mapper");
    ReportAgainstBaseline(state, "vtk fixed point cpu", 0, processorRate, "cpu_vs_fixed_point_mapper");
    ReportAgainstBaseline(state, "floor", 0, rate, "vs_floor");
    ReportAgainstBaseline(state, "floor cpu", 0, processorRate, "cpu_vs_floor");
    state.counters["step"] = VolumeDepthPeel::GetStepSize();
    // Both sides run in this process, so llvmpipe has the same threads for each.
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel("LP_NUM_THREADS=" + std::string(threads ? threads : "unset"));
}

// The scene with one whole frame rendered, so a pass alone finds the images
// the passes before it leave; null when it cannot render.
Scene* SceneAfterOneFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!Ready(state, scene)) return nullptr;
    NextView(scene);
    scene.peel.Render(scene.framebuffer, Side, Side, scene.camera, glm::dmat4(1.0), NoMeshes);
    glFinish();
    return &scene;
}

// One pass alone, over the images the passes before it left.
void BM_RayCasterPass(benchmark::State& state) {
    Scene* ready = SceneAfterOneFrame(state);
    if (!ready) return;
    Scene& scene = *ready;
    VolumeDepthPeel& peel = scene.peel;
    const auto pass = state.range(0);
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
    state.SetLabel(pass == 0 ? "depth peeling" : pass == 1 ? "bounds" : pass == 2 ? "ray casting" : "lighting");
}

// The ray-cast pass alone while the camera orbits: 0 with nothing else
// changing, so the occupancy grid is kept; 1 with the lower threshold
// nudged every frame, so the grid is built and uploaded every frame, as
// every frame did before the grid was kept.
void BM_RayCastOccupancy(benchmark::State& state) {
    Scene* ready = SceneAfterOneFrame(state);
    if (!ready) return;
    Scene& scene = *ready;
    VolumeDepthPeel& peel = scene.peel;
    const bool nudged = state.range(0) == 1;
    const std::uint64_t builds = raycastoccupancy::BuildCount();
    ProcessorTimer processor(state);
    bool odd = false;
    for (auto _ : state) {
        NextView(scene);
        if (nudged) scene.volume->lowerThreshold = LowThreshold + ((odd = !odd) ? 1e-4f : 0.0f);
        peel.RayCastPass(Side, Side, scene.camera, glm::dmat4(1.0));
        glFinish();
    }
    processor.Finish();
    scene.volume->lowerThreshold = LowThreshold;
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["builds_per_frame"] = double(raycastoccupancy::BuildCount() - builds) / frames;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.SetLabel(nudged ? "grid built every frame" : "grid kept");
}

}  // namespace

BENCHMARK(BM_VtkGpuMapper)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VtkFixedPointMapper)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayMarchFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayCasterRender)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RayCasterPass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_RayCastOccupancy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
