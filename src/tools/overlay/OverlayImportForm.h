#pragma once
// The overlay import: loads a picture file as the window's overlay
// (OverlaySettings.h) and edits how it lies over the window. It first shows
// only "Open"; after a picture has been loaded it shows the editor for good:
// on/off, above or below the rest of the frame, left, top, scale, strength
// and opacity as text boxes and sliders, and the picture itself. A new
// picture starts whole at scale 1 with its centre at (W - width, H -
// height), opaque, strength 0; W and H are the window's pixels.
//
// Threads: the buttons, sliders and text edits run on the mouse input
// thread; the dialog runs on the OpenGL worker and calls OnFileChosen there;
// FinishImportFile runs on the render thread, as the render task of that
// name. The overlay's values are read and written through its record.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class Label;
class OpenFileDialog;
class PictureControl;
class PictureToggleButton;
class Slider;
class TextBox;

class OverlayImportForm : public Form {
public:
    // The name of the render task that loads a picture.
    static constexpr const char* FinishImportTask = "OverlayImportForm::FinishImportFile";

    // Hidden, movable and resizable at every edge, with the opening layout.
    OverlayImportForm(String name, int top, int left, int width, int height);
    ~OverlayImportForm() override;

    // "Open" is disabled exactly while the dialog is open; the sliders are
    // bound afresh to the overlay with the window's current size.
    void OnUpdate() override;

    // "Open": starts the dialog unless it is open, and disables "Open".
    void OnLoad();
    // The dialog's choice: an existing file is loaded by the render task
    // FinishImportTask; anything else enables "Open" again.
    void OnFileChosen(const String& path);
    // Loads the picture into the overlay with every value reset and shows
    // the editor. A file the texture manager cannot load changes nothing.
    // Enables "Open" in every case. Render thread.
    void FinishImportFile(const String& path);
    // The text boxes show the overlay's values; no signal fires.
    void OnSliderChanged();
    // The overlay takes the text boxes' values, clamped to the sliders'
    // ranges; text that does not parse counts as 0.
    void OnTextChanged();

    // Whether the editing layout is the form's.
    bool IsEditing() const;
    std::shared_ptr<OpenFileDialog> GetDialog() const { return dialog_; }

    std::shared_ptr<PictureButton> buttonLoad;
    std::shared_ptr<PictureToggleButton> buttonImport;
    std::shared_ptr<PictureToggleButton> buttonOnTop;
    std::shared_ptr<Label> labelLeft, labelTop, labelScale, labelStrength, labelOpacity;
    std::shared_ptr<TextBox> textBoxLeft, textBoxTop, textBoxScale, textBoxStrength, textBoxOpacity;
    std::shared_ptr<Slider> sliderLeft, sliderTop, sliderScale, sliderStrength, sliderOpacity;
    std::shared_ptr<PictureControl> image;

private:
    void MakeControls();
    void BindControls();
    void Connect();
    void LayOut();

    std::shared_ptr<Control> openingLayout_;
    std::shared_ptr<Control> editingLayout_;
    // Taken while the picture control's picture is replaced.
    std::mutex lock_;
    // Set while a loaded picture is being applied.
    std::atomic<bool> loaded_{false};
    std::shared_ptr<OpenFileDialog> dialog_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
