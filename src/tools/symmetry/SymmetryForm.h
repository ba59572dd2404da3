#pragma once
// The symmetry finder ("Symmetry Finder"): while "Go" is on, each frame
// renders the first volume of the scene's main set from a candidate
// direction into the process-wide 512 × 512 scratch texture "Symmetry",
// takes a 16-bin histogram of that view and its entropy, and keeps the
// direction of the lowest entropy found (SymmetrySearch.h). The status text
// shows the step, the candidate, the view's total and the best entropy;
// "SymmetryPreview" shows the view. Nothing is applied to the scene.
//
// Threads: made and updated on the main thread with the render context
// current; "Go" is switched on the mouse input thread and read here.
#include <functional>
#include <memory>

#include <GL/glew.h>
#include <glm/vec2.hpp>

#include "gui/frames/Form.h"

class GLSLHistogram;
class GLSLSymmetryFinder;
class Label;
class TextureHandle;
class TextureViewerControl;
class ToggleButton;

class SymmetryForm : public Form {
public:
    static constexpr int ViewSide = 512;
    static constexpr const char* ScratchName = "Symmetry";

    SymmetryForm(String name, int top, int left, int width, int height);
    ~SymmetryForm() override;

    // One search step, or a reset while "Go" is off.
    void OnUpdate() override;

    // The candidate of the last step.
    glm::vec2 GetCandidate() const { return candidate_; }

    std::shared_ptr<Label> labelValues;
    std::shared_ptr<ToggleButton> go;
    std::shared_ptr<TextureViewerControl> symmetryPreview;

private:
    void Step();

    std::shared_ptr<GLSLSymmetryFinder> finder_;
    glm::vec2 candidate_{0.0f, 0.0f};
};

namespace symmetry {

// Makes the scratch texture's handle: by default allocates "Symmetry" in the
// texture manager and gets its handle. Tests give one that fails; an empty
// one restores the default. Either empties the process-wide slot, so the
// next step makes the texture anew. Main thread.
using ScratchMaker = std::function<std::unique_ptr<TextureHandle>()>;
void SetScratchMaker(ScratchMaker maker);

// The GL name of the scratch texture, made on the first call (512 × 512
// GL_RGBA32F, nearest, clamped to the border, without data); 0 when it
// could not be made. Main thread.
GLuint EnsureScratchTexture();

// The finder's own histogram, made on the first call. Main thread.
GLSLHistogram& SymmetryHistogram();

}  // namespace symmetry
