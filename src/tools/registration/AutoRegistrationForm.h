#pragma once
// The alignment-quality measurement: how well a structure of the reference
// anatomy fits the user's scan, as the entropy of the goal volume's values
// sampled at the structure's displaced mesh points. "Compute" turns the one
// loaded scan into an edge map and a gradient-vector-flow field (three
// derived volumes of the user's set), "Refresh" makes the zero displacement
// grid "Registration Grid" in the tool set and fills the structure rows and
// the two volume choices, "Calculate" (also a row click) measures.
//
// Threads: clicks arrive on the mouse input thread. Compute runs as a task
// on the OpenGL worker; Refresh and Calculate make textures and run the
// similarity pass, so off the main thread they post themselves to the render
// task queue and run there, controls included, between frames. The selected
// uid is atomic; the structure list and the grid are guarded by their locks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gui/frames/Form.h"

class BasicVolumeTexture;
class Button;
class DropDownBox;
class HistogramControl;
class Label;
class ScrollingControl;
class VerticalControlGroup;

class AutoRegistrationForm : public Form {
public:
    static constexpr const char* ComputeTaskName = "AutoRegistrationForm::ComputeTexture";
    static constexpr const char* RefreshTaskName = "AutoRegistrationForm::Refresh";
    static constexpr const char* CalculateTaskName = "AutoRegistrationForm::Calculate";
    static constexpr const char* GridName = "Registration Grid";
    static constexpr const char* RowPrefix = "ValidElement_";
    static constexpr const char* Description = "Please select an Element to Calculate the registration quality for";
    static constexpr const char* TooLargeCaption = "Registration Grid";
    static constexpr int DropWidth = 500;
    static constexpr int ListWidth = 450;
    static constexpr int HistogramBins = 256;

    // Hidden, with an empty list and no selection.
    AutoRegistrationForm(String name, int top, int left, int width, int height);
    ~AutoRegistrationForm() override;

    // "Compute": posts ComputeTexture to the OpenGL worker.
    void PostCompute();
    // On the OpenGL worker: with exactly one volume in the user's set, adds
    // "(Scratch 1)", "(Scratch 2)" and "Gradients" made from it and runs the
    // six passes into them; otherwise nothing.
    static void ComputeTexture();

    void Refresh();
    // A row's click: hides the previous and the picked structure, selects
    // the row's uid and measures.
    void OnElementSelected(const std::shared_ptr<Label>& row);
    void Calculate();

    // The structures offered for measurement; nothing in the program fills
    // the list, so it stays empty unless a caller sets it.
    void SetStructureUids(std::vector<std::int32_t> uids);
    std::vector<std::int32_t> GetStructureUids() const;
    std::int32_t GetSelectedUid() const { return selectedUid_; }
    std::shared_ptr<BasicVolumeTexture> GetRegistrationGrid() const;

    // The entropy in bits of the first channels taken as probabilities
    // (each divided by their sum); 0 for an empty or all-zero histogram.
    static float EntropyOf(const std::vector<glm::vec4>& histogram);
    // "Entropy: " and EntropyOf formatted as "%f": the title a measure sets.
    static String TitleFor(const std::vector<glm::vec4>& histogram);

    std::shared_ptr<Label> labelDescription;
    std::shared_ptr<Button> buttonCompute;
    std::shared_ptr<Button> buttonRefresh;
    std::shared_ptr<Button> buttonCalculate;
    std::shared_ptr<DropDownBox> dropTexture;
    std::shared_ptr<DropDownBox> dropAtlas;
    std::shared_ptr<VerticalControlGroup> listElements;
    std::shared_ptr<ScrollingControl> scrollElements;
    std::shared_ptr<HistogramControl> entropyHistogram;

private:
    void MakeControls();
    void LayOut();
    // The bodies of Refresh and Calculate, with the render context current.
    void RefreshHere();
    void CalculateHere();
    // Runs body now on the main thread, else posts it to the render task
    // queue under name for as long as the form lives.
    void OnMainThread(void (AutoRegistrationForm::*body)(), const char* name);
    // Rebuilds the grid to size unless it was built at that size, and puts
    // it back into the tool set when the set lost it.
    void EnsureGrid(const glm::ivec3& size);
    void FillRows();

    std::atomic<std::int32_t> selectedUid_{0};
    mutable std::mutex uidsLock_;
    std::vector<std::int32_t> structureUids_;
    mutable std::mutex gridLock_;
    std::shared_ptr<BasicVolumeTexture> grid_;
    // The size the grid's textures were made at; zero before the first.
    glm::ivec3 gridBuiltSize_{0, 0, 0};
    // The size refused last, so a refusal is told once per size.
    glm::ivec3 refusedSize_{0, 0, 0};
    std::vector<boost::signals2::scoped_connection> connections_;
};
