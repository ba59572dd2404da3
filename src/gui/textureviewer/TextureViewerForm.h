#pragma once
// The texture viewer: a developer form that lists the OpenGL textures alive
// in the main context (a label and a thumbnail each, in a scrolling column)
// and shows one of them large with the options of its top row: the name to
// show, blending, one channel as grey or all, a vertical flip and
// rectangle addressing. Textures are found by probing names while the form
// is shown, a few more each frame, so textures made outside the texture
// registry are listed too; entries are never removed. The title describes
// the texture named in the box. The program makes one, hidden; no command
// shows it.
//
// Threads: the scan, the title and OnIDChanged run on the main thread; the
// toggles and clicks on the mouse input thread, which only sets the box's
// text and the large picture's texture name. Typing a name posts the look-up
// to the render task queue, as only the main thread can ask the driver.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class CheckBox;
class ScrollingControl;
class TextBox;
class TextureViewerControl;
class ToggleButton;
class VerticalControlGroup;

class TextureViewerForm : public Form {
public:
    // Hidden, with a close box.
    TextureViewerForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~TextureViewerForm() override;

    // Lists the textures found since the last frame and lays the form out
    // again when what the layout depends on changed since it was last laid
    // out by a frame: the textures listed, the shown one, their sizes as
    // the viewers last recorded them (drawing records them, so no frame asks
    // the driver for them here) or the form's bounds.
    void OnUpdate() override;
    // How many times OnUpdate laid the form out.
    std::uint64_t UpdateLayoutCount() const { return updateLayouts_; }
    // The title from the name in the box, then the form.
    void OnDraw() override;

    // The toggle that changed is checked, the other channels unchecked, all
    // without signals: exactly one channel stays checked, even when the
    // click turned the checked one off.
    void OnChannelToggle(const std::shared_ptr<CheckBox>& toggle);
    // Shows the texture named in the box when it is a resident texture and
    // lays the form out; anything else changes nothing. Main thread.
    void OnIDChanged();
    // The swizzle of the checked channel: (c, c, c, ONE) for one channel,
    // (RED, GREEN, BLUE, ALPHA) for all.
    std::array<GLint, 4> ChannelSwizzle();

    // The next texture name the scan probes from: 1 at start, then the name
    // after the last texture found, for the whole process.
    static std::uint32_t ScanCounter();

    std::shared_ptr<VerticalControlGroup> textureList;
    std::shared_ptr<ScrollingControl> textureScroller;
    std::shared_ptr<TextBox> textTextureID;
    std::shared_ptr<ToggleButton> toggleBlending;
    std::shared_ptr<ToggleButton> toggleAll;
    std::shared_ptr<ToggleButton> toggleRed;
    std::shared_ptr<ToggleButton> toggleGreen;
    std::shared_ptr<ToggleButton> toggleBlue;
    std::shared_ptr<ToggleButton> toggleAlpha;
    std::shared_ptr<ToggleButton> toggleFlipVertical;
    std::shared_ptr<ToggleButton> toggleRectangle;
    std::shared_ptr<TextureViewerControl> pictureTexture;

private:
    void MakeControls(int formHeight);
    void Connect();
    void LayOut();
    // Probes names from the scan counter on; every find adds an entry,
    // shows it large and widens the window of names probed.
    void Scan();
    void AddEntry(GLuint name);
    std::vector<std::shared_ptr<ToggleButton>> ChannelToggles() const;

    // What a layout by OnUpdate was made for.
    struct LayoutInputs {
        int top = 0, left = 0, width = 0, height = 0;
        std::uint32_t picture = 0;
        // Per thumbnail: its texture and that texture's recorded size.
        std::vector<std::array<std::int64_t, 3>> thumbnails;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs CurrentLayoutInputs() const;

    std::vector<boost::signals2::scoped_connection> connections_;
    // The thumbnails listed; main thread, as the scan.
    std::vector<std::shared_ptr<TextureViewerControl>> thumbnails_;
    // Main thread.
    std::optional<LayoutInputs> laidOutFor_;
    std::uint64_t updateLayouts_ = 0;
};

// The program's texture viewer form, which the viewers read to know whether
// they are its large picture. Any thread; empty until the root made it.
std::shared_ptr<TextureViewerForm> GetTextureViewerForm();
void SetTextureViewerForm(std::shared_ptr<TextureViewerForm> form);

// Lets the root make the texture viewer ("TextureViewerForm", 40 from the
// top and left, the GUI less 80 in each direction) among its standard
// forms. Called once at start-up, before the root's Initialize.
void InstallTextureViewerForm();
