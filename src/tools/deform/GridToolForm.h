#pragma once
// What the two grid tools (the deform tool and the smudge tool) share: a
// displacement grid in the scene's tool volume set that their passes write
// on the main thread, and around it the same form: the on/off toggle,
// "Reset", the tool's position labels, "Preview", "Imprint", the "Mass
// Effect" and "Infiltration" sliders and the description. Showing the form
// hides the other tool volumes, shows the grid per "Preview" and links it
// to the body area; "Imprint" moves the structures' working meshes by the
// grid on the OpenGL worker, with the toggle off and the toggle and "Reset"
// disabled meanwhile. Each tool keeps its own pass, its sliders' bindings,
// its pointer rule and what its "Reset" clears.
//
// Threads: the control handlers on the mouse input thread, where they post
// tasks named after the tool's class ("<Tool>::Show", "...::PerformClear",
// "...::DoPerformStamp"); the grid part of Show and the passes on the main
// thread; the imprint on the OpenGL worker, which waits on the fence of the
// last pass before it reads the grid. The grid pointer has its own lock; the
// changed flag is atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "tools/brush/BrushToolForm.h"
#include "tools/deform/DisplacementGridSlot.h"
#include "tools/deform/GridWritesFence.h"

class BasicVolumeTexture;
class Label;
class PictureButton;
class PictureToggleButton;
class Slider;
class glComputeShader;

class GridToolForm : public BrushToolForm {
public:
    static constexpr int ToggleOffPicture = 195;
    static constexpr int ToggleOnPicture = 194;
    static constexpr int ResetPicture = 172;
    static constexpr int PreviewPicture = 193;
    static constexpr int ImprintPicture = 198;
    static constexpr const char* InfoText =
        "Cannot imprint unless changes have been made.  Perform some smudging before trying to imprint.";

    // What tells the tools apart in what they share.
    struct Names {
        // The tool's class: its tasks and its log lines are named after it.
        const char* form;
        // The preview's log lines: "Showing <tool> Start".
        const char* tool;
        const char* title;
        const char* grid;
        // The caption of the message refusing an imprint without changes.
        const char* infoCaption;
        // The tool's pass and the clearing program, with their labels, and
        // the log line when either does not build (then neither is kept).
        const char* passSource;
        const char* passLabel;
        const char* clearSource;
        const char* clearLabel;
        const char* buildFailure;
    };
    // How a tool draws its slider rows.
    struct SliderRows {
        int labelWidth;
        std::int32_t labelAlignment;
        int sliderHeight;
    };

    // The frame update makes the grid.
    void OnUpdate() override;
    // Off the main thread the grid part is posted to the next frame.
    void Show(bool bringToFront) override;
    // Makes the grid when the body area has none of its size (or the tool
    // set lost it); main thread.
    void EnsureGrid();
    void OnPreviewToggled();
    virtual void OnReset() = 0;
    void OnImprint();
    // On the OpenGL worker.
    void DoPerformStamp();
    // The clearing pass, on the main thread.
    virtual void PerformClear(bool resetMeshes) = 0;

    std::shared_ptr<BasicVolumeTexture> GetGrid() const { return grid_.Get(); }
    bool HasChanges() const { return changed_; }

    std::shared_ptr<PictureToggleButton> enableDisplacement;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<PictureToggleButton> toggleView;
    std::shared_ptr<PictureButton> buttonStamp;
    std::shared_ptr<Label> labelAmplitude;
    std::shared_ptr<Slider> amplitude;
    std::shared_ptr<Label> labelSlopeEdge;
    std::shared_ptr<Slider> infiltration;
    std::shared_ptr<Label> labelDescription;

protected:
    // Makes the shared controls (the sliders unbound), titles the form and
    // makes the two programs, so a render context must be current. The tool
    // then makes its own controls, lays them out and hides.
    GridToolForm(String name, int top, int left, int width, int height, const Names& names, const SliderRows& rows,
                 const String& description);

    // The description: the tool's own words, "Imprint", the warning.
    static String Describe(const char* opening, const char* warning);
    // The tool row (on/off, "Reset", the tool's `positions`, "Preview",
    // "Imprint"), the two slider rows and the description, as the content.
    void LayOutGrid(const std::shared_ptr<Control>& positions);
    const std::shared_ptr<glComputeShader>& PassProgram() const { return passProgram_; }

    // The template's size asks for a grid above the bound: its size in MiB.
    virtual void GridRefused(std::size_t mebibytes) = 0;

    // Binds the grid as image unit 0 of `program`, in use, has `run` launch
    // it, lets both go and marks the fence: the next pass, the volume
    // drawing and the imprint on the OpenGL worker read what this wrote.
    void DispatchOverGrid(unsigned program, const BasicVolumeTexture& grid, const std::function<void()>& run);
    // One group a block of voxels, over the whole grid.
    static void LaunchOverWholeGrid(const BasicVolumeTexture& grid);
    // The clearing pass, when there is a grid to clear; answers whether it ran.
    bool ClearGrid();
    // Every structure's working mesh back to its own.
    static void ResetWorkingMeshes();
    // The grid changed: an imprint may follow, the group maps are stale.
    void MarkChanged();
    // Posts the clearing pass that also gives the meshes back, while a
    // document is open.
    void PostClear();
    String TaskName(const char* method) const;

private:
    void MakeControls(const SliderRows& rows, const String& description);
    void MakePrograms();
    // The main-thread part of Show.
    void ShowGrid();
    void ShowOrHideGrid();

    const Names names_;
    std::shared_ptr<glComputeShader> passProgram_;
    std::shared_ptr<glComputeShader> clearProgram_;
    deform::DisplacementGridSlot grid_;
    GridWritesFence fence_;
    std::atomic<bool> changed_{false};
};
