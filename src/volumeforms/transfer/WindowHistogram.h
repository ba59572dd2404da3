#pragma once
// The transfer-function editor: the selected volume's histogram, its bars
// coloured by the volume's table, and over it the parts of the volume's
// transfer function the user shapes: the preset points, the window minimum
// and maximum and the lower and upper thresholds.
//
// The editor keeps no transfer-function data of its own. Every draw and
// every handler finds its target afresh (the scene controller, its scan
// set, the set's selected volume) and holds the set and the volume by
// shared pointer for its whole run; without them only the frame is drawn and
// nothing changes. The points the editor designates (hovered, menu, colour)
// are held by their identities in the transfer function, so a drag follows
// its point when it passes a neighbour, and a point removed meanwhile reads
// as the transfer function's default point.
//
// Every edit of points or window switches VolumeUsePreInt off and posts
// "Update Transfer Function" with replace-if-pending: all edits of one frame
// cause one rebuild of every table of the set, on the main thread.
//
// Threads: mouse handlers and menu actions run on the mouse input thread,
// drawing on the main thread, the dialog completions on the OpenGL worker.
// The editor's state is atomic; no lock is held across TransferFunction
// calls, each of which takes the transfer function's own.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gui/controls/Control.h"
#include "volume/transfer/TransferFunction.h"

class BasicVolumeTexture;
class Menu;
class OpenFileDialog;
class SaveFileDialog;
class VolumeTexture;

class WindowHistogram : public Control {
public:
    // The grabbed marker.
    enum Marker : std::int32_t { NoMarker = 0, WindowMinimum = 1, WindowMaximum = 2, LowerThreshold = 3, UpperThreshold = 4 };

    // Cursor numbers of SetMouseCursor.
    static constexpr int CrossCursor = 3;
    static constexpr int SizeWestEastCursor = 7;
    static constexpr int SizeAllCursor = 9;

    // Hit boxes and the point squares, in GUI units.
    static constexpr double HitRange = 6.0;
    static constexpr double PointSquareHalf = 3.0;
    static constexpr float HeatmapAlpha = 0.1f;

    // The selected volume and the set that holds it, kept for one handler.
    struct Target {
        std::shared_ptr<VolumeTexture> set;
        std::shared_ptr<BasicVolumeTexture> volume;
    };

    // Three numbers of the pseudo-random generator, in the order drawn.
    using RandomSource = std::function<std::array<std::uint32_t, 3>()>;

    WindowHistogram(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~WindowHistogram() override;

    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    // At the release that ends a right drag, a right click.
    void OnRightDrag(MouseEventArgs& e) override;
    int GetTooltipDelay() override { return 0; }
    bool ShowsTooltipWhilePressed() override { return true; }

    // Posts "Update Transfer Function" (replace-if-pending) when the scene
    // controller exists.
    virtual void PostTransferFunctionUpdate();

    // "Clear Transfer Function", "Reset Transfer Function" and the
    // document's tumour-mode start: no points, the window clamped to 0..1.
    void ResetTransferFunction();
    void ToggleEditMode();
    void OnCreateHeatmap();
    void OnSavePresets();
    void OnLoadPresets();
    void OnChangeColor();
    void OnRemovePoint();
    // The completions of the two dialogs, on the dialog's thread.
    void OnSaveFileChosen(String path);
    void OnLoadFileChosen(String path);

    // The marker within HitRange of u (a fraction of the width), with the
    // precedence of the thresholds over the window; NoMarker for none.
    std::int32_t HitTestMarkers(float u);
    // The cursor and tooltip for the grabbed marker, the hovered point or
    // else the free area at u.
    void UpdateCursorAndTooltip(float u);

    // The file a chosen save path names: ".presets" appended unless the
    // path's first ".presets" lies within its last 8 characters.
    static String PresetsFileName(const String& path);

    // The selected volume of the scene controller's scan set; empty parts
    // when a link is missing.
    static Target FindTarget();

    // The editor's state, for its form and its tests.
    bool IsEditMode() const { return editMode_.load(); }
    std::int32_t GetGrabbedMarker() const { return grabbedMarker_.load(); }
    PresetId GetHoveredPoint() const { return hoveredPoint_.load(); }
    PresetId GetMenuPoint() const { return menuPoint_.load(); }
    PresetId GetColorPoint() const { return colorPoint_.load(); }
    const std::shared_ptr<Menu>& GetNormalMenu() const { return normalMenu_; }
    const std::shared_ptr<Menu>& GetEditMenu() const { return editMenu_; }
    const std::shared_ptr<Menu>& GetPointMenu() const { return pointMenu_; }
    // Replaces the random source (empty: the editor's own generator,
    // seeded from the monotonic clock at every draw of a colour).
    void SetRandomSource(RandomSource source) { randomSource_ = std::move(source); }
    // The colour a new point gets from the three numbers drawn.
    static Color RandomPointColor(const std::array<std::uint32_t, 3>& numbers);

private:
    // The event's position as fractions of the control: u from the left,
    // v from the bottom.
    float ToU(const MouseEventArgs& e);
    float ToV(const MouseEventArgs& e);
    bool IsInside(const MouseEventArgs& e);
    void AddRandomColourPoint(float u, float v);
    void AddPoint(float u, float v, Color color);
    // The end of every point or window edit.
    void AfterEdit();
    void OnPointColorChanged(Color color);
    std::array<std::uint32_t, 3> DrawRandomNumbers();
    // A callback that reaches this editor only while it lives: the colour
    // form and the dialogs' tasks may outlast it.
    template <class Arg>
    std::function<void(Arg)> WhileAlive(void (WindowHistogram::*method)(Arg)) {
        return [self = std::weak_ptr<WindowHistogram>(SharedAs<WindowHistogram>()), method](Arg value) {
            if (const std::shared_ptr<WindowHistogram> editor = self.lock()) ((*editor).*method)(std::move(value));
        };
    }
    void MakeMenus();
    void MakeDialogs();
    void DrawHistogram(BasicVolumeTexture& volume);
    void DrawMarkersAndPoints(BasicVolumeTexture& volume);

    std::shared_ptr<OpenFileDialog> openDialog_;
    std::shared_ptr<SaveFileDialog> saveDialog_;
    std::atomic<bool> editMode_{false};
    std::shared_ptr<Menu> normalMenu_;
    std::shared_ptr<Menu> editMenu_;
    std::shared_ptr<Menu> pointMenu_;
    std::atomic<PresetId> hoveredPoint_{0};
    std::atomic<std::int32_t> grabbedMarker_{NoMarker};
    std::atomic<PresetId> menuPoint_{0};
    std::atomic<PresetId> colorPoint_{0};
    // The colour the colour form edits; written byte by byte by the form.
    Color pointColor_;
    RandomSource randomSource_;
};
