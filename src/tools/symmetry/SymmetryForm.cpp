/*
 * Runs one step of a search over view directions on each update while the button is on. A step
 * takes a candidate from the search state, renders the volume from it into the scratch texture,
 * reduces that view to a histogram and its entropy, and offers the result back to the state, from
 * which the next step starts. Scratch texture, histogram and search state are process-wide rather
 * than members, so they outlive a form and would be shared by two. The candidate has to be drawn
 * before the render and the divisor changed last, because the candidate and the status text both
 * use its current value.
 */
#include "tools/symmetry/SymmetryForm.h"

#include <array>
#include <utility>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/compute/HistogramEntropy.h"
#include "gl/textures/TextureManager.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/symmetry/GLSLSymmetryFinder.h"
#include "tools/symmetry/SumTextureValues.h"
#include "tools/symmetry/SymmetrySearch.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace symmetry {

constexpr int HistogramBins = 16;

namespace {

// Owns the texture between steps; null means not made yet, or emptied by SetScratchMaker.
std::unique_ptr<TextureHandle>& Scratch() {
    static std::unique_ptr<TextureHandle> handle;
    return handle;
}

ScratchMaker& InjectedScratchMaker() {
    static ScratchMaker maker;
    return maker;
}

// A failed allocation leaves the name unregistered, and the manager then
// hands out its default record, GL name 0.
std::unique_ptr<TextureHandle> AllocateScratch() {
    TextureManager& textures = TextureManager::Instance();
    (void)textures.Allocate(SymmetryForm::ScratchName, 2);
    return textures.Get(SymmetryForm::ScratchName);
}

}  // namespace

void SetScratchMaker(ScratchMaker maker) {
    InjectedScratchMaker() = std::move(maker);
    Scratch().reset();
}

GLuint EnsureScratchTexture() {
    std::unique_ptr<TextureHandle>& scratch = Scratch();
    if (!scratch) {
        std::unique_ptr<TextureHandle> handle = InjectedScratchMaker() ? InjectedScratchMaker()() : AllocateScratch();
        // Nothing is stored on failure, so the next call tries again, and logs again if it fails
        // again.
        if (!handle || handle->GetId() == 0) {
            Log("Unable to make scratch!");
            return 0;
        }
        // A failed upload is logged but the handle is still kept, so later calls return its name
        // without another upload until SetScratchMaker empties the slot.
        if (handle->Upload2D(nullptr, 4, SymmetryForm::ViewSide, SymmetryForm::ViewSide, GL_FLOAT, GL_RGBA,
                             GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_BORDER) != TextureResult::Done)
            Log("SymmetryForm: the scratch texture got no storage");
        scratch = std::move(handle);
    }
    return scratch->GetId();
}

GLSLHistogram& SymmetryHistogram() {
    static GLSLHistogram histogram;
    return histogram;
}

}  // namespace symmetry

SymmetryForm::SymmetryForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    labelValues = EmplaceLabel("LabelValues", 0, 0, 400, "", Label::AlignLeft);
    go = std::make_shared<ToggleButton>("Go", 0, 0, "Go");
    symmetryPreview = std::make_shared<TextureViewerControl>("SymmetryPreview", 0, 0, ViewSide, ViewSide);
    const auto header = std::make_shared<HorizontalLayout>();
    header->AddChild(labelValues);
    header->AddChild(DefaultSpacer);
    header->AddChild(go);
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(header);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(symmetryPreview));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
    SetTitle("Symmetry Finder");
    Hide();
}

SymmetryForm::~SymmetryForm() = default;

void SymmetryForm::OnUpdate() {
    Form::OnUpdate();
    if (!go->IsChecked()) {
        // Repeated on every update while the button is off, so the next search starts from divisor
        // 1 and direction (0, 0). The status text and candidate_ keep their last values.
        symmetry::ResetSearch(symmetry::TheSearchState());
        return;
    }
    Step();
}

void SymmetryForm::Step() {
    if (!finder_) finder_ = std::make_shared<GLSLSymmetryFinder>();
    GLSLHistogram& histogram = symmetry::SymmetryHistogram();

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    // Leaves before a candidate is drawn or the divisor grows, so frames without a volume set do
    // not use up search steps. The scratch check below does the same.
    if (!volumes) return;
    // The locked pointer keeps the volume alive until the step ends, while its texture and spacing
    // are in use.
    const std::shared_ptr<BasicVolumeTexture> volume = volumes->GetFirst().lock();
    const GLuint volumeTexture = volume ? volume->GetTextureId() : 0;

    const GLuint scratch = symmetry::EnsureScratchTexture();
    if (scratch == 0) return;

    symmetry::SearchState& state = symmetry::TheSearchState();
    candidate_ = symmetry::NextCandidate(state, symmetry::DrawNext);
    const glm::vec3 spacing = volume ? glm::vec3(volume->spacing) : glm::vec3(1.0f);
    // Without a volume texture this draws nothing, and the step goes on with
    // the view as it was.
    finder_->Render(volumeTexture, scratch, candidate_, spacing);

    std::vector<float> bins;
    // When the histogram fails, the best direction stays as it is, but the step still counts: the
    // divisor grows below.
    if (histogram.Calculate(scratch, bins, symmetry::HistogramBins, HistogramFlags::NormalizeToMax))
        symmetry::KeepIfBetter(state, HistogramEntropy(bins), candidate_);
    // Shown only; the search is steered by entropy alone. The read-back copies 512 × 512 × 4
    // floats, 4 MiB, on each step.
    const double total = SumTextureValues(scratch);

    // The first figure is the step divisor before this step's growth: 1 on the first step, about
    // 2.7 on the 101st.
    labelValues->SetText("Iterations: " + String(state.stepDivisor) + "\n" + "Theta,Pi: " +
                         FormatVec2(candidate_, "(%x, %y)") + "\n" + "Total: " + String(total) + "\n" +
                         "Entropy: " + FormatFloatVec4(glm::vec4(state.bestEntropy[0], state.bestEntropy[1],
                                                                 state.bestEntropy[2], state.bestEntropy[3]),
                                                       "(%x, %y, %z, %w)"));
    Relayout();
    // Set anew on each step because the scratch texture can be replaced between steps.
    symmetryPreview->texture = scratch;
    // Grows whether or not the candidate was kept, so the angle step shrinks steadily, from 2π to
    // about π after 70 steps.
    state.stepDivisor *= 1.01f;
}
