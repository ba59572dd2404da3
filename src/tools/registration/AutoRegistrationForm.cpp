#include "tools/registration/AutoRegistrationForm.h"

#include <cstdio>
#include <utility>

#include <GL/glew.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ElementMetric.h"
#include "filters/kernels/Diffusion.h"
#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/GradientVectorFlow.h"
#include "filters/kernels/HistogramEqualization.h"
#include "filters/kernels/Hysteresis.h"
#include "filters/kernels/NonMaxSuppression.h"
#include "filters/kernels/PerVoxel.h"
#include "filters/kernels/PerVoxelOperator.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/compute/HistogramEntropy.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ListItemControl.h"
#include "tools/deform/DeformField.h"
#include "tools/deform/DisplacementGrid.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/histograms/HistogramControl.h"

namespace {

// The programs the passes share, made on the first Compute and kept for the
// process (the diffusion builds its own per call).
struct GoalPrograms {
    KernelVariants& nonMaxSuppression = MakeNonMaxSuppressionProgram();
    KernelVariants& equalization = MakeEqualizationProgram();
    const glComputeShader* hysteresis = MakeHysteresisProgram();
    const glComputeShader* flow = MakeGradientVectorFlowProgram();
};

GoalPrograms& Programs() {
    static GoalPrograms programs;
    return programs;
}

BasicVolumeTexture::Pointer MakeGoalVolume(const BasicVolumeTexture::Pointer& scan, const char* suffix,
                                           GLenum internalFormat, VolumeTexture& volumes) {
    const BasicVolumeTexture::Pointer goal = scan->MakeDerived(suffix, internalFormat, false);
    goal->CreateGLTextures();
    volumes.AddVolume(goal);
    BasicVolumeTexture::CopyPropertiesFrom(goal.get(), scan);
    return goal;
}

// The equalised map gives each voxel the fraction of voxels at or below it,
// so the suppressed voxels (0, nearly all of them) would read that fraction,
// far above the hysteresis' upper threshold, and the edge map would cover
// the scan. Stretching the suppressed voxels' value back to 0 keeps them out
// and spreads the rest over 0 to 1 as before. scratch1 is free meanwhile:
// the hysteresis overwrites it next.
bool StretchSuppressedToZero(const BasicVolumeTexture::Pointer& equalizedInput,
                             const BasicVolumeTexture::Pointer& equalized, const BasicVolumeTexture::Pointer& scratch) {
    // Entry 0 of the table the equalisation just used: the value it gave
    // the voxels of bin 0.
    const std::unique_ptr<TextureHandle> table =
        TextureManager::Instance().Get(EqualizationTableName(equalizedInput->name));
    if (!table || !table->GetId()) return false;
    float first[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetTextureSubImage(table->GetId(), 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof first, first);
    const float suppressed = first[0];
    if (!(suppressed > 0.0f && suppressed < 1.0f)) return true;
    return ComputePerVoxel1Arg(equalized, suppressed, scratch, PerVoxelOperatorFromName("Subtract")) &&
           ComputePerVoxel1Arg(scratch, 1.0f - suppressed, equalized, PerVoxelOperatorFromName("Divide"));
}

// Each pass in the order the next one reads; a failed pass is logged and the
// chain stops there, since every later pass would read stale data.
bool RunPasses(const BasicVolumeTexture::Pointer& scan, const BasicVolumeTexture::Pointer& scratch1,
               const BasicVolumeTexture::Pointer& scratch2, const BasicVolumeTexture::Pointer& gradients) {
    GoalPrograms& programs = Programs();
    const auto step = [](bool done, const char* what) {
        if (!done) Log(String("AutoRegistrationForm: the ") + what + " pass failed");
        return done;
    };
    return step(GLSLDiffusion::Diffuse(scan, scratch1, DiffusionMethod::TukeyBiweight, 32, 0.15f, 0.025f),
                "diffusion") &&
           step(GLSLGradient::Instance().RunSobel(scratch1, gradients), "gradient") &&
           step(ComputeNonMaxSuppression(programs.nonMaxSuppression, gradients, scratch1), "suppression") &&
           step(ComputeHistogramEqualization(programs.equalization, scratch1, scratch2), "equalisation") &&
           step(StretchSuppressedToZero(scratch1, scratch2, scratch1), "stretch") &&
           step(ComputeHysteresis(programs.hysteresis, scratch2, scratch1, 128, 0.75f, 0.25f), "hysteresis") &&
           step(ComputeGradientVectorFlow(programs.flow, scratch1, gradients, 128, 0.05f), "flow");
}

// "1) name", "2) name", ... with the names as values, in the set's order.
void FillVolumeChoice(DropDownBox& box, const std::shared_ptr<VolumeTexture>& volumes) {
    box.Clear();
    if (!volumes) return;
    int position = 0;
    for (const auto& volume : volumes->GetVolumes())
        box.AddItem({std::to_string(++position) + ") " + volume->name, volume->name, "", false});
}

}  // namespace

AutoRegistrationForm::AutoRegistrationForm(String formName, int topValue, int leftValue, int widthValue,
                                           int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      grid_(std::make_shared<BasicVolumeTexture>("")) {
    MakeControls();
    LayOut();
    Hide();
}

AutoRegistrationForm::~AutoRegistrationForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void AutoRegistrationForm::MakeControls() {
    labelDescription = EmplaceLabel("LabelDescription", 0, 0, 0, Description, Label::AlignLeft);
    buttonCompute = std::make_shared<Button>("ButtonCompute", 0, 0, "Compute");
    buttonRefresh = std::make_shared<Button>("ButtonRefresh", 0, 0, "Refresh");
    buttonCalculate = std::make_shared<Button>("ButtonCalculate", 0, 0, "Calculate");
    dropTexture = std::make_shared<DropDownBox>("DropTexture", 0, 0, DropWidth);
    dropAtlas = std::make_shared<DropDownBox>("DropAtlas", 0, 0, DropWidth);
    listElements = std::make_shared<VerticalControlGroup>("ListElements", 0, 0, ListWidth, height, false);
    scrollElements = std::make_shared<ScrollingControl>("ScrollElements", 0, 0, ListWidth, height);
    scrollElements->SetContent(listElements);
    entropyHistogram = std::make_shared<HistogramControl>("EntropyHistogram", 0, 0, width, height);

    // The form owns its controls; the connections end with the form.
    connections_.emplace_back(buttonCompute->click.connect([this](std::shared_ptr<Button>) { PostCompute(); }));
    connections_.emplace_back(buttonRefresh->click.connect([this](std::shared_ptr<Button>) { Refresh(); }));
    connections_.emplace_back(buttonCalculate->click.connect([this](std::shared_ptr<Button>) { Calculate(); }));
}

void AutoRegistrationForm::LayOut() {
    const auto buttons = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& control : {ControlPtr(labelDescription), DefaultSpacer, ControlPtr(buttonCompute),
                                      DefaultSpacer, ControlPtr(buttonRefresh), DefaultSpacer,
                                      ControlPtr(buttonCalculate)})
        buttons->AddChild(control);
    const auto sideBySide = std::make_shared<EqualHorizontalLayout>(4);
    sideBySide->AddChild(scrollElements);
    sideBySide->AddChild(entropyHistogram);
    const auto column = std::make_shared<VerticalLayout>();
    for (const ControlPtr& control : {ControlPtr(buttons), DefaultSpacer, DefaultSpacer, ControlPtr(dropTexture),
                                      DefaultSpacer, ControlPtr(dropAtlas), ControlPtr(sideBySide)})
        column->AddChild(control);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void AutoRegistrationForm::SetStructureUids(std::vector<std::int32_t> uids) {
    std::lock_guard hold(uidsLock_);
    structureUids_ = std::move(uids);
}

std::vector<std::int32_t> AutoRegistrationForm::GetStructureUids() const {
    std::lock_guard hold(uidsLock_);
    return structureUids_;
}

std::shared_ptr<BasicVolumeTexture> AutoRegistrationForm::GetRegistrationGrid() const {
    std::lock_guard hold(gridLock_);
    return grid_;
}

void AutoRegistrationForm::OnMainThread(void (AutoRegistrationForm::*body)(), const char* name) {
    if (GL::IsMainThread()) {
        (this->*body)();
        return;
    }
    // The queue may outlast the form.
    RenderTaskQueue::Post(
        [weak = weak_from_this(), body] {
            if (const std::shared_ptr<Control> alive = weak.lock())
                (static_cast<AutoRegistrationForm&>(*alive).*body)();
        },
        name);
}

// --- Compute ---

void AutoRegistrationForm::PostCompute() { PostGLTask(ComputeTaskName, [] { ComputeTexture(); }); }

void AutoRegistrationForm::ComputeTexture() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    // After a Compute the set holds four volumes, so a second one stops here.
    if (!volumes || volumes->GetCount() != 1) return;
    const BasicVolumeTexture::Pointer scan = volumes->GetFirst().lock();
    if (!scan) return;
    Programs();
    const auto scratch1 = MakeGoalVolume(scan, "(Scratch 1)", GL_R32F, *volumes);
    const auto scratch2 = MakeGoalVolume(scan, "(Scratch 2)", GL_R32F, *volumes);
    const auto gradients = MakeGoalVolume(scan, "Gradients", GL_RGBA32F, *volumes);
    RunPasses(scan, scratch1, scratch2, gradients);
    // The main context draws and measures what this context wrote.
    glFinish();
}

// --- Refresh ---

void AutoRegistrationForm::Refresh() { OnMainThread(&AutoRegistrationForm::RefreshHere, RefreshTaskName); }

void AutoRegistrationForm::RefreshHere() {
    CHECK_CURRENT_CONTEXT();
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!synk || !synk->GetBodyArea() || !volumes) return;
    EnsureGrid(glm::ivec3(volumes->GetFirstSize()));
    FillRows();
    FillVolumeChoice(*dropTexture, volumes);
    FillVolumeChoice(*dropAtlas, synk->GetAuxiliaryVolumeTexture());
    // The scroller places the new rows, then the form its controls.
    std::lock_guard drawing(DrawLock);
    scrollElements->Relayout();
    Relayout();
}

void AutoRegistrationForm::EnsureGrid(const glm::ivec3& size) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> tools = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
    const std::shared_ptr<BasicVolumeTexture> grid = GetRegistrationGrid();
    if (size != gridBuiltSize_) {
        // The grid is sized from the scan, which can be far larger than a
        // template: refuse what would not fit rather than exhaust the card.
        if (!deform::GridFits(size)) {
            if (size != refusedSize_) {
                refusedSize_ = size;
                const String text = "The scan is too large for a registration grid (" +
                                    std::to_string(deform::GridBytes(size) >> 20) + " MiB, at most " +
                                    std::to_string(deform::MaximumGridBytes >> 20) + " MiB).";
                Log("AutoRegistrationForm: " + text);
                if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
                    box->ShowMessage(TooLargeCaption, text);
            }
            return;
        }
        if (tools) tools->RemoveVolume(grid);
        {
            std::lock_guard hold(gridLock_);
            // A fresh object per size: a volume makes its textures once.
            grid_ = deform::MakeDisplacementGrid(GridName, size);
        }
        const std::shared_ptr<BasicVolumeTexture> fresh = GetRegistrationGrid();
        fresh->CreateGLTextures();
        // No displacement: zeros, whatever the allocation left in storage.
        if (const GLuint texture = fresh->GetTextureId()) glClearTexImage(texture, 0, GL_RGBA, GL_FLOAT, nullptr);
        gridBuiltSize_ = size;
        refusedSize_ = glm::ivec3(0);
    }
    // Also when "Remove All Objects" emptied the tool set since.
    const std::shared_ptr<BasicVolumeTexture> current = GetRegistrationGrid();
    if (tools && !tools->Contains(current)) {
        tools->AddVolume(current);
        tools->HideVolume(current);
    }
}

void AutoRegistrationForm::FillRows() {
    listElements->ClearChildren();
    const std::weak_ptr<AutoRegistrationForm> weak =
        std::static_pointer_cast<AutoRegistrationForm>(weak_from_this().lock());
    std::vector<ControlPtr> rows;
    bool first = true;
    for (const std::int32_t uid : GetStructureUids()) {
        const String tag = std::to_string(uid);
        auto row = std::make_shared<ListItemControl>(RowPrefix + tag, Element::NameOf(uid), tag, first);
        first = false;
        row->click.connect(Label::ClickSignal::slot_type([weak](const std::shared_ptr<Label>& clicked) {
                               if (const auto form = weak.lock()) form->OnElementSelected(clicked);
                           }).track_foreign(weak));
        rows.push_back(std::move(row));
        rows.push_back(SingleSpacer);
    }
    listElements->AddItems(rows);
}

// --- Selection and measure ---

void AutoRegistrationForm::OnElementSelected(const std::shared_ptr<Label>& row) {
    const auto item = std::dynamic_pointer_cast<ListItemControl>(row);
    if (!item) return;
    // 0 stands for no selection: the first click hides nothing, and creates
    // no element 0.
    if (const std::int32_t previous = selectedUid_; previous > 0)
        Element::SetVisible(Element::FindOrCreate(previous), {false, false, true});
    selectedUid_ = item->GetTag().ToInt();
    if (Element* picked = Element::Find(selectedUid_)) Element::SetVisible(picked, {false, false, false});
    Calculate();
}

float AutoRegistrationForm::EntropyOf(const std::vector<glm::vec4>& histogram) {
    double sum = 0.0;
    for (const glm::vec4& bin : histogram) sum += bin.x;
    if (!(sum > 0.0)) return 0.0f;
    // The measure's bins are divided by the fullest one; as probabilities
    // they tell a spread histogram from one concentrated in a bin.
    std::vector<float> probabilities(histogram.size() * 4, 0.0f);
    for (std::size_t i = 0; i < histogram.size(); ++i) probabilities[i * 4] = float(histogram[i].x / sum);
    return HistogramEntropy(probabilities)[0];
}

String AutoRegistrationForm::TitleFor(const std::vector<glm::vec4>& histogram) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(EntropyOf(histogram)));
    return String("Entropy: ") + text;
}

void AutoRegistrationForm::Calculate() {
    // Custom structures (negative uids) are never measured.
    if (selectedUid_ <= 0) return;
    OnMainThread(&AutoRegistrationForm::CalculateHere, CalculateTaskName);
}

void AutoRegistrationForm::CalculateHere() {
    CHECK_CURRENT_CONTEXT();
    const std::int32_t uid = selectedUid_;
    if (uid <= 0) return;
    Element* structure = Element::FindOrCreate(uid);
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    const std::shared_ptr<VolumeTexture> tools = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
    if (!volumes || !tools) return;
    const BasicVolumeTexture::Pointer goal = volumes->FindByName(dropTexture->GetSelectedValue()).lock();
    const BasicVolumeTexture::Pointer displacement = tools->FindByName(dropAtlas->GetSelectedValue()).lock();
    if (!goal || !displacement) return;
    std::vector<glm::vec4> bins;
    ElementMetric::CalculateSimilarity(structure, displacement, goal, bins);
    SetTitle(TitleFor(bins));
    Histogram shown;
    shown.reserve(bins.size());
    for (const glm::vec4& bin : bins) shown.push_back({bin.x, bin.y, bin.z, bin.w});
    entropyHistogram->SetData(shown);
}
