#pragma once
// The control panel of freehand drawing on the slice views, titled "Draw
// Tools". Showing it turns drawing on, hiding it (the close box too) turns
// drawing off; its toggles follow the live drawing flags however they are
// set. It sets the width and colour of new strokes, clears the drawing
// after a question, and saves and loads ".draw" files through the shared
// save and load forms, with a copy on the relay servers (DrawFileRelay.h).
//
// Threads: OnUpdate on the main thread; the buttons' and the slider's
// handlers on the mouse input thread. The save form and the load form call
// SaveDrawFile and the two loaders on the OpenGL worker, holding their
// dialog's lock; while connected, the relay upload or fetch blocks that
// worker, and every task queued behind it, for up to about 10 s. The main
// thread never waits for it. The drawing itself is guarded by the body
// area's drawing lock.
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class ColorExample;
class Label;
class PictureButton;
class PictureToggleButton;
class Slider;

class DrawToolsForm : public Form {
public:
    static constexpr int DrawingOffPicture = 195;
    static constexpr int DrawingOnPicture = 194;
    static constexpr int ErasePicture = 171;
    static constexpr int NewPicture = 175;
    static constexpr int SavePicture = 173;
    static constexpr int LoadPicture = 174;

    // Hidden, with a close box; registers ".draw" with the save and load
    // forms that exist, once per form.
    DrawToolsForm(String name, int top, int left, int width, int height);
    ~DrawToolsForm() override;

    // While a scene controller exists: hidden without a body area, the
    // swatch's colour to the body area, the toggles bound to the live flags.
    void OnUpdate() override;
    // Shown (drawing on) and hidden (drawing off).
    void Show(bool bringToFront) override;
    void Hide() override;

    void OnWidthChanged();
    void OnColorClicked();
    // Asks "Home?"; Yes clears every slice of the body area's drawing.
    void OnResetClicked();
    void OnSaveClicked();
    void OnLoadClicked();

    // True when the drawing was written to the path (with ".draw" made its
    // ending); false for an empty path, without a body area, or when the
    // drawing was not written. A written file goes to the relay servers
    // while connected; their answer is not read.
    bool SaveDrawFile(String path);
    // True when the file (fetched from the relay servers first while
    // connected) held a drawing that went into the body area, merged into
    // the current drawing or in its place.
    bool LoadDrawFileAppend(String path);
    bool LoadDrawFileReplace(String path);

    // The width of the next strokes, bound to "Width".
    float LineWidth = 3.0f;

    std::shared_ptr<Label> labelWidth;
    std::shared_ptr<Slider> widthSlider;
    std::shared_ptr<Label> labelColor;
    std::shared_ptr<ColorExample> currentColor;
    std::shared_ptr<PictureToggleButton> buttonEnable;
    std::shared_ptr<PictureToggleButton> toggleErase;
    std::shared_ptr<PictureButton> resetDrawn;
    std::shared_ptr<PictureButton> saveDrawFileButton;
    std::shared_ptr<PictureButton> loadDrawFileButton;

private:
    void MakeControls();
    void LayOut();
    void RegisterFileTypes();
    bool LoadDrawFile(const String& path, bool merge);

    // The colour form edits this copy of the swatch's colour while the user
    // picks; the swatch takes the picked colour.
    Color pickedColor_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
