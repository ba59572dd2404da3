#pragma once
// The tool strip of the areas of interest: outlines drawn on the slice
// views that become custom structures. Showing the strip turns area
// drawing on, hiding it turns it off. It steps the click through the scan
// slices ("Up", "Down"), shows the current slice, clears the areas and sets
// their colour. Whenever the set of areas changes, on "Report", and from the
// structure menu's "QUV Tool From Structure...", it has the scene compute
// which structures the areas (or the chosen structure) touch and hands them
// to the structure report, which lists exactly those (ReportHook.h).
//
// Threads: OnUpdate (and the first-time wiring of "Up" and "Down" in it) on
// the main thread; the buttons on the mouse input thread; the areas' change
// signal on whatever thread raised it (the slice view's mouse handling or a
// clear), where the callback only hides the report and posts the check.
// The checks run as named tasks on the OpenGL worker, one after the other,
// each behind its own flag against re-entrance on that thread, with a
// progress form attached to the document for their length; their result
// reaches the report on the worker.
#include <functional>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "volume/elements/OverlapInfo.h"

class Element;
class Label;
class PictureButton;
class PictureToggleButton;
class UpButton;
class DownButton;

class AreaOfInterestForm : public Form {
public:
    static constexpr int AreaOffPicture = 195;
    static constexpr int AreaOnPicture = 194;
    static constexpr int NewPicture = 175;
    static constexpr int ReportPicture = 169;
    static constexpr int ColorPicture = 128;
    static constexpr const char* ProgressFormName = "AreaOfInterestOverlapForm";
    static constexpr const char* CheckingMessage = "Checking QUV Tool Intersections...";
    static constexpr const char* CalculatingMessage = "Calculating QUV Tool Intersections...";

    // Hidden, with a close box and no title; the check follows every change
    // of the areas.
    AreaOfInterestForm(String name, int top, int left, int width, int height);
    ~AreaOfInterestForm() override;

    // While a scene controller exists: the toggle bound to the live flag,
    // "Up" and "Down" wired at the first frame with a body area, the label
    // showing the current slice.
    void OnUpdate() override;
    // Shown (area drawing on) and hidden (area drawing off).
    void Show(bool bringToFront) override;
    void Hide() override;

    // Removes every area and hides the hypertext viewer and the report.
    void OnClearClicked();
    // Opens the colour form on the areas' colour, or closes it when open.
    void OnColorClicked();
    // The colour form's answer: the body area's areas take the colour.
    void SetAreaColor(Color colour);

    // Hides the report and posts the areas' check to the OpenGL worker.
    void AreaCreatedCallback();
    // Shows the structure and posts its check to the OpenGL worker.
    void CustomQUVTool(Element* structure);
    // The checks, on the OpenGL worker; a check while one of its kind runs
    // returns at once.
    void CheckIntersections();
    void CustomToolIntersections(Element* structure);
    // The report for the structures found, hidden when none were.
    void ShowOverlapResults(std::vector<OverlapInfo> results);

    // Hides the hypertext viewer; set by the document, empty without one.
    std::function<void()> hideHypertextViewer;

    std::shared_ptr<Label> labelCurrentSlice;
    std::shared_ptr<UpButton> up;
    std::shared_ptr<DownButton> down;
    std::shared_ptr<PictureToggleButton> buttonEnable;
    std::shared_ptr<PictureButton> clearArea;
    std::shared_ptr<PictureButton> submitButton;
    std::shared_ptr<PictureButton> buttonChangeColor;

private:
    void MakeControls();
    void LayOut();
    void WireSliceButtons();

    // The colour form edits this copy of the areas' colour while the user
    // picks; Save hands the picked colour to SetAreaColor.
    Color pickedColor_;
    String shownSlice_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
