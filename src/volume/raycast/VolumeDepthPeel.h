#pragma once
// The ray caster of the scans set: the volumes drawn as a ray-cast picture
// merged by depth with the scene's meshes. One instance per scene
// controller, handed to the body area every frame.
//
// It holds only GL names and its allocated size. The framebuffers exist in
// the render context alone, so an instance is made, used and destroyed on
// the main thread with that context current; one let go of elsewhere hands
// its deletion to the main thread. No lock: nothing else touches it.
//
// Images, each a 2D texture of the allocated size with one level of
// immutable storage (depth-stencil GL_DEPTH24_STENCIL8, colour and normal
// GL_RGBA16F):
// - four peel layers: the k-th nearest mesh surface's depth, colour and
//   normal over the initial content;
// - near and far bounds: the nearest and farthest depth of any occupied
//   block (1.0 and 0.0 where none);
// - the ray-cast depth, colour and normal; the output colour.
#include <GL/glew.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "volume/raycast/PeelFragmentList.h"

class Camera;
class glShader;
class VolumeTexture;

class VolumeDepthPeel {
public:
    static constexpr int LayerCount = 4;

    struct PeelLayer {
        GLuint framebuffer = 0;
        GLuint depth = 0;
        GLuint colour = 0;
        GLuint normal = 0;
        std::array<GLenum, 2> drawBuffers{GL_NONE, GL_NONE};
    };

    VolumeDepthPeel() = default;
    // Deletes every framebuffer and texture: at once on a thread with a
    // current context, else through a render task on the main thread.
    ~VolumeDepthPeel();
    VolumeDepthPeel(const VolumeDepthPeel&) = delete;
    VolumeDepthPeel& operator=(const VolumeDepthPeel&) = delete;

    // Makes sure the images hold at least width x height. Allocation only
    // grows: a size inside the allocation changes nothing, a larger one
    // re-creates every texture at the larger of old and new per axis. An
    // incomplete framebuffer logs "Failed VDP Init 1!" (a peel layer), "2"
    // (a bounds framebuffer) or "3" (ray-cast or output) and gives false;
    // the allocated size then stays old, so the next call tries again.
    // Either way the current default framebuffer is bound afterwards.
    bool Init(std::int32_t width, std::int32_t height);
    // Colours and normals to (0, 0, 0, 0); every depth to 1.0 with stencil
    // 255 except the far bounds, which go to 0.0 with stencil 0.
    void ClearLayers();

    // Draws the scene's meshes (the scene matrix in hand) with whatever
    // program is current, setting their per-object uniforms on it.
    using MeshCallback = std::function<void(const glm::dmat4& sceneMatrix)>;

    // Draws the scene's set merged by depth with the meshes into the
    // rectangle (0, 0, width, height) of target, colour only. The caller
    // has loaded the camera's projection and model-view; the scene matrix
    // maps the scene into what the camera looks at. The layers start as a
    // copy of the current default framebuffer when that is not the window
    // (a headset eye), so what is drawn there already hides what lies
    // behind it. A failed allocation draws nothing and leaves target alone.
    void Render(GLuint target, std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                const glm::dmat4& sceneMatrix, const MeshCallback& meshes);

    // Mesh depth peeling: layer k receives the (k+1)-th nearest mesh
    // surface in front of the layer's own content, its colour, normal and
    // depth. The caller has loaded the camera's projection and model-view;
    // the depth test is left on (GL_LESS) and blending off. The meshes are
    // drawn once into fragment lists and the layers picked from those; a
    // scene the lists cannot take is peeled by PeelPass.
    void DepthPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                   const glm::dmat4& sceneMatrix, const MeshCallback& meshes);
    // The same layers, drawing the meshes once per layer.
    void PeelPass(std::int32_t width, std::int32_t height, const glm::dmat4& sceneMatrix, const MeshCallback& meshes);
    const PeelFragmentList& GetFragmentList() const { return fragmentList; }
    PeelFragmentList& GetFragmentList() { return fragmentList; }
    // Whether the last depth pass made its layers from the fragment lists.
    bool LastPassThroughLists() const { return lastPassThroughLists; }
    // The peel program, built by the first depth pass; shared by every instance.
    static std::shared_ptr<glShader> PeelProgram();

    // What the passes draw: the scene controller's scans set (none: the
    // volume passes do nothing) and its body area's centre. The scene
    // controller hands them over every frame before the body area renders;
    // main thread.
    struct Scene {
        std::shared_ptr<VolumeTexture> set;
        glm::dvec3 centre{0.0};
    };
    static void SetScene(Scene scene);
    static const Scene& GetScene();

    // The near and far depth of the occupied blocks of every shown volume
    // of the scene's set (its octree display lists), nearest into the near
    // bounds, farthest into the far bounds. Needs the depth test on (the
    // depth pass leaves it so). Nothing without a set.
    void AlignmentPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                       const glm::dmat4& sceneMatrix);

    // Marches the rays of the whole allocation through the first four shown
    // volumes between the bounds, clipped by the clip plane and the near
    // plane, and merges the peeled mesh layers: the composited colour, the
    // nearest surface's normal and depth into the ray-cast images. Reads
    // the frame's draw settings. Nothing without a set or a camera.
    void RayCastPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                     const glm::dmat4& sceneMatrix);
    // Lights the ray-cast picture into the output with the frame's lighting.
    // Nothing without a set or a camera.
    void LightingPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                      const glm::dmat4& sceneMatrix);
    // The ray-cast program, built by the first ray-cast pass; shared.
    static std::shared_ptr<glShader> RayCastProgram();
    // The step the last ray-cast pass with a set marched by (1.0 before any).
    static float GetStepSize();
    // The step along a ray for a first volume of this spacing under the scene
    // matrix: a third of the scaled spacing, never below 0.2.
    static float StepSizeFor(const glm::dvec3& spacing, const glm::dmat4& sceneMatrix);

    std::int32_t GetAllocatedWidth() const { return allocatedWidth; }
    std::int32_t GetAllocatedHeight() const { return allocatedHeight; }
    const PeelLayer& GetLayer(int k) const { return layers[std::size_t(k)]; }
    GLuint GetNearBoundsFramebuffer() const { return nearFramebuffer; }
    GLuint GetFarBoundsFramebuffer() const { return farFramebuffer; }
    GLuint GetNearBoundsDepth() const { return nearDepth; }
    GLuint GetFarBoundsDepth() const { return farDepth; }
    GLuint GetRayCastFramebuffer() const { return rayCastFramebuffer; }
    GLuint GetRayCastDepth() const { return rayCastDepth; }
    GLuint GetRayCastColour() const { return rayCastColour; }
    GLuint GetRayCastNormal() const { return rayCastNormal; }
    GLuint GetOutputFramebuffer() const { return outputFramebuffer; }
    GLuint GetOutputColour() const { return outputColour; }

private:
    // (Re)makes the bound framebuffer's images at the given size: the
    // depth-stencil texture when depth is given, then one colour texture
    // per entry of colours on attachments 0, 1, ...
    void Attach(GLuint* depth, const std::array<GLuint*, 2>& colours, std::int32_t width, std::int32_t height,
                std::array<GLenum, 2>* drawBuffers);
    // Generates the framebuffer when it has none, binds it, attaches new
    // images and checks it.
    bool Build(GLuint& framebuffer, GLuint* depth, const std::array<GLuint*, 2>& colours, std::int32_t width,
               std::int32_t height, std::array<GLenum, 2>* drawBuffers = nullptr);

    std::int32_t allocatedWidth = 0;
    std::int32_t allocatedHeight = 0;
    std::array<PeelLayer, LayerCount> layers{};
    GLuint nearFramebuffer = 0;
    GLuint farFramebuffer = 0;
    GLuint nearDepth = 0;
    GLuint farDepth = 0;
    GLuint rayCastFramebuffer = 0;
    GLuint rayCastDepth = 0;
    GLuint rayCastColour = 0;
    GLuint rayCastNormal = 0;
    GLuint outputFramebuffer = 0;
    GLuint outputColour = 0;
    PeelFragmentList fragmentList;
    // After a scene the lists could not take, the frames peeled layer by
    // layer before the lists are tried again.
    int peelOnlyFrames = 0;
    bool lastPassThroughLists = false;
};

// The translation column of the view matrix's inverse divided by that
// inverse's w: where the viewer stands.
glm::dvec3 GetEyePosition(const glm::dmat4& view);
