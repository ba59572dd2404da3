/*
 * Edits the selected volume's transfer function, window and thresholds with the mouse, a set of
 * popup menus and two file dialogs. A mouse move decides what lies under the cursor and stores it
 * as a grabbed marker or a hovered point; drags and clicks then act on that stored result without
 * testing again. Handlers look up the scene's selected volume afresh and write to it directly.
 * Changes to points or window then queue a task that rebuilds the lookup tables, while a threshold
 * is simply stored. A right click remembers the point for its menu, and the colour form keeps a
 * further copy of that id.
 */
#include "volumeforms/transfer/WindowHistogram.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/MainWindow.h"
#include "gui/colour/ColorForm.h"
#include "gui/root/SaveDirectory.h"
#include "gui/widgets/Menu.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "platform/input/Cursors.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volume/transfer/TransferFunctionFile.h"

namespace {

// The two dialogs' filter: pairs of text and pattern, each ended by a zero
// byte, the list by a second one.
String PresetsFilter() {
    static const char filter[] = "Transfer Function Files (*.presets)\0*.presets\0All Files (*.*)\0*.*\0";
    // sizeof includes the literal's implicit terminator, which supplies the closing second zero
    // byte; without the length the text would end at its first embedded zero.
    return String(std::string(filter, sizeof(filter)));
}

String F(double value) { return String::Format("%f", value); }

// "At 20.000000 (20.000000%)": a fraction as the volume's data value and
// as a percentage.
String FractionText(const BasicVolumeTexture& volume, float fraction) {
    return "At " + F(volume.ToDataValue(fraction)) + " (" + F(double(fraction) * 100.0) + "%)";
}

// Called when points are added, moved, recoloured or removed, when the heatmap is created and when
// a window marker is dragged. Threshold drags leave the setting alone.
void SwitchPreIntegrationOff() {
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.VolumeUsePreInt = false; });
}

}  // namespace

WindowHistogram::WindowHistogram(String nameValue, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(nameValue), topValue, leftValue, widthValue, heightValue) {
    MakeDialogs();
    MakeMenus();
}

WindowHistogram::~WindowHistogram() {
    // An open menu of ours would call into this editor.
    const std::shared_ptr<Menu> open = Menu::GetOpenMenu();
    // Only a menu of this editor is closed; one opened by another control stays up. The items hold
    // a plain `this`, so none of them may run after this point.
    if (open && (open == normalMenu_ || open == editMenu_ || open == pointMenu_)) Menu::CloseOpenMenu();
}

void WindowHistogram::MakeDialogs() {
    saveDialog_ = std::make_shared<SaveFileDialog>();
    saveDialog_->SetFilter(PresetsFilter());
    saveDialog_->SetTitle("Save Transfer Function As...");
    saveDialog_->SetFolder(GetSaveDirectory());
    openDialog_ = std::make_shared<OpenFileDialog>();
    openDialog_->SetFilter(PresetsFilter());
    openDialog_->SetTitle("Open Transfer Function File...");
    openDialog_->SetFolder(GetSaveDirectory());
}

void WindowHistogram::MakeMenus() {
    normalMenu_ = std::make_shared<Menu>();
    normalMenu_->AddItem("Edit Transfer Function", [this] { ToggleEditMode(); });
    normalMenu_->AddItem("Create Heatmap", [this] { OnCreateHeatmap(); });
    normalMenu_->AddItem("Save Transfer Function Presets", [this] { OnSavePresets(); });
    normalMenu_->AddItem("Load Transfer Function Presets", [this] { OnLoadPresets(); });
    normalMenu_->AddItem("Clear Transfer Function", [this] { ResetTransferFunction(); });
    editMenu_ = std::make_shared<Menu>();
    // Despite its text, this item only leaves edit mode, just as the first item of the normal menu
    // enters it. Writing a file is the job of "Save Transfer Function Presets".
    editMenu_->AddItem("Save Transfer Function", [this] { ToggleEditMode(); });
    editMenu_->AddItem("Create Heatmap", [this] { OnCreateHeatmap(); });
    editMenu_->AddItem("Save Transfer Function Presets", [this] { OnSavePresets(); });
    editMenu_->AddItem("Load Transfer Function Presets", [this] { OnLoadPresets(); });
    editMenu_->AddItem("Reset Transfer Function", [this] { ResetTransferFunction(); });
    pointMenu_ = std::make_shared<Menu>();
    pointMenu_->AddItem("Change Color", [this] { OnChangeColor(); });
    pointMenu_->AddItem("Remove Preset", [this] { OnRemovePoint(); });
}

// Returns the set and its selected volume together or neither, so callers need to test only
// target.volume. The shared pointers keep both alive while a handler works, even if the selection
// changes meanwhile.
WindowHistogram::Target WindowHistogram::FindTarget() {
    Target target;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) return target;
    target.set = synk->GetVolumeTexture();
    if (target.set) target.volume = target.set->GetSelected().lock();
    if (!target.volume) target.set.reset();
    return target;
}

float WindowHistogram::ToU(const MouseEventArgs& e) {
    // The left edge gives 0 and the right edge 1. At least 1 is used as divisor so that a control
    // not yet laid out does not divide by zero. The result is not clamped, so a cursor outside the
    // control gives values below 0 or above 1.
    const int w = std::max(1, GetWidth());
    return float((e.x - GetLeft()) / w);
}

float WindowHistogram::ToV(const MouseEventArgs& e) {
    const int h = std::max(1, GetHeight());
    // Flipped, because screen y grows downwards: the top edge gives 1, which is full opacity for a
    // point, and the bottom edge 0.
    return float(1.0 - (e.y - GetTop()) / h);
}

bool WindowHistogram::IsInside(const MouseEventArgs& e) {
    // Both edges count as inside, so the end values 0 and 1 can be clicked.
    return e.x >= GetLeft() && e.x <= GetLeft() + GetWidth() && e.y >= GetTop() && e.y <= GetTop() + GetHeight();
}

std::int32_t WindowHistogram::HitTestMarkers(float u) {
    const Target target = FindTarget();
    if (!target.volume) return NoMarker;
    BasicVolumeTexture& volume = *target.volume;
    // HitRange is in pixels; dividing by the width puts it on the 0 to 1 scale of the markers, so
    // the reach on screen does not change with the control's size.
    const double r = HitRange / std::max(1, GetWidth());
    const auto distance = [u](float marker) { return std::fabs(double(marker) - double(u)); };
    std::int32_t candidate = NoMarker;
    double candidateDistance = 0.0;
    // The lower threshold wins whenever it is in range, even when the
    // upper one is closer.
    if (const double d = distance(volume.lowerThreshold.load()); d <= r) {
        candidate = LowerThreshold;
        candidateDistance = d;
    } else if (const double d2 = distance(volume.upperThreshold.load()); d2 <= r) {
        candidate = UpperThreshold;
        candidateDistance = d2;
    }
    // The window can be grabbed only outside edit mode and while there are fewer than two points;
    // otherwise only the thresholds are tested.
    if (!editMode_ && volume.transferFunction.GetPresets().size() < 2) {
        const float windowMarkers[2] = {volume.transferFunction.GetWindowMinimum(),
                                        volume.transferFunction.GetWindowMaximum()};
        const std::int32_t names[2] = {WindowMinimum, WindowMaximum};
        // Less than half a pixel apart, two markers look like one.
        const double sameSpot = 0.5 / std::max(1, GetWidth());
        // The minimum is tested first, and the maximum must then be strictly closer, so with both
        // window markers on one spot the minimum is the one grabbed.
        for (int i = 0; i < 2; ++i) {
            const double d = distance(windowMarkers[i]);
            // A window marker on the very spot of a threshold wins it: the
            // window is drawn on top, and at the ends of the range (both at
            // 1.0 at first) it could otherwise never be grabbed. Elsewhere
            // a window marker replaces a candidate only when strictly closer.
            const bool onThreshold = (candidate == LowerThreshold || candidate == UpperThreshold) &&
                                     std::fabs(double(windowMarkers[i]) -
                                               double(candidate == LowerThreshold ? volume.lowerThreshold.load()
                                                                                  : volume.upperThreshold.load())) <
                                         sameSpot;
            // With width 500, sameSpot is 0.001. A lower threshold and a window minimum both at
            // 0.300 give equal distances, and onThreshold hands the grab to the window. With the
            // window minimum at 0.310 and the cursor at 0.304, the distances are 0.004 and 0.006,
            // so the threshold keeps it.
            if (d <= r && (candidate == NoMarker || d < candidateDistance || onThreshold)) {
                candidate = names[i];
                candidateDistance = d;
            }
        }
    }
    return candidate;
}

// A grabbed marker comes before a hovered point, and both come before empty space. The parameter u
// is read only in the last case; for a marker or a point the position shown is read back from the
// volume, so it is the value after the edit.
void WindowHistogram::UpdateCursorAndTooltip(float u) {
    const Target target = FindTarget();
    if (!target.volume) return;
    BasicVolumeTexture& volume = *target.volume;
    if (const std::int32_t marker = grabbedMarker_; marker != NoMarker) {
        platform::SetMouseCursor(SizeWestEastCursor);
        float m = 0.0f;
        switch (marker) {
        case WindowMinimum: m = volume.transferFunction.GetWindowMinimum(); break;
        case WindowMaximum: m = volume.transferFunction.GetWindowMaximum(); break;
        case LowerThreshold: m = volume.lowerThreshold; break;
        default: m = volume.upperThreshold; break;
        }
        SetTooltip(FractionText(volume, m));
    } else if (const PresetId hovered = hoveredPoint_; hovered != 0) {
        platform::SetMouseCursor(SizeAllCursor);
        const TransferFunctionPreset p = volume.transferFunction.FindPresetById(hovered);
        SetTooltip(p.color.ToHex() + " at " + F(volume.ToDataValue(p.location)) + " with " +
                   F(double(p.alpha) * 100.0) + "%" + " opacity");
    } else {
        platform::SetMouseCursor(CrossCursor);
        SetTooltip(FractionText(volume, u));
    }
}

void WindowHistogram::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed || !TheDataSynk.Get()) return;
    // Cleared before the lookup, so nothing stays grabbed or hovered from an earlier move when no
    // volume is selected.
    grabbedMarker_ = NoMarker;
    hoveredPoint_ = 0;
    const float u = ToU(e);
    if (const Target target = FindTarget(); target.volume) {
        const std::int32_t marker = HitTestMarkers(u);
        grabbedMarker_ = marker;
        // Points are tried only when no marker was hit, so at most one of the two fields is set.
        // The reach is converted separately for each axis, which keeps it at HitRange pixels both
        // ways although width and height differ.
        if (marker == NoMarker)
            hoveredPoint_ = target.volume->transferFunction.PickPresetId(
                u, ToV(e), float(HitRange / std::max(1, GetWidth())), float(HitRange / std::max(1, GetHeight())));
    }
    UpdateCursorAndTooltip(u);
    e.consumed = true;
}

Color WindowHistogram::RandomPointColor(const std::array<std::uint32_t, 3>& numbers) {
    // The numbers are used in reverse order, modulo 256: {1, 258, 515} gives the components 3, 2,
    // 1. Alpha is fixed at 255, as a point's opacity is stored apart from its colour.
    return Color(std::uint8_t(numbers[2] % 256), std::uint8_t(numbers[1] % 256), std::uint8_t(numbers[0] % 256), 255);
}

std::array<std::uint32_t, 3> WindowHistogram::DrawRandomNumbers() {
    // A source set in randomSource_ replaces the generator entirely, which makes the colours
    // predictable.
    if (randomSource_) return randomSource_();
    // The editor's own generator: the C library's is shared by the whole
    // process and not safe across threads.
    std::minstd_rand generator(std::uint32_t(std::llround(MonotonicMilliseconds())));
    // The generator is seeded anew at each call from the clock, so two calls within the same
    // millisecond draw the same three numbers.
    std::array<std::uint32_t, 3> numbers{};
    for (std::uint32_t& n : numbers) n = std::uint32_t(generator());
    return numbers;
}

void WindowHistogram::AddRandomColourPoint(float u, float v) { AddPoint(u, v, RandomPointColor(DrawRandomNumbers())); }

void WindowHistogram::AddPoint(float u, float v, Color color) {
    const Target target = FindTarget();
    if (!target.volume) return;
    SwitchPreIntegrationOff();
    // The horizontal position becomes the point's location and the vertical one its opacity.
    target.volume->transferFunction.AddPreset(TransferFunctionPreset{u, v, color});
    PostTransferFunctionUpdate();
}

void WindowHistogram::OnLeftClick(MouseEventArgs& e) {
    if (!editMode_ || e.consumed || !IsInside(e)) return;
    // A click on an existing point adds nothing on top of it, but the event still counts as
    // handled.
    if (hoveredPoint_ == 0) AddRandomColourPoint(ToU(e), ToV(e));
    UpdateCursorAndTooltip(0.0f);
    e.consumed = true;
}

// Acts on what the last OnMouseMove found and does no hit test of its own, so a marker pulled
// across another one stays the one being moved.
void WindowHistogram::OnLeftDrag(MouseEventArgs& e) {
    const Target target = FindTarget();
    if (!target.volume) return;
    BasicVolumeTexture& volume = *target.volume;
    // The cursor can leave the control during a drag; clamping stops the value at the edge, so a u
    // of 1.2 is stored as 1.
    const float u = std::clamp(ToU(e), 0.0f, 1.0f);
    const float v = std::clamp(ToV(e), 0.0f, 1.0f);
    if (const std::int32_t marker = grabbedMarker_; marker != NoMarker) {
        switch (marker) {
        case WindowMinimum:
            SwitchPreIntegrationOff();
            volume.transferFunction.SetWindowMinimum(u);
            PostTransferFunctionUpdate();
            break;
        case WindowMaximum:
            SwitchPreIntegrationOff();
            volume.transferFunction.SetWindowMaximum(u);
            PostTransferFunctionUpdate();
            break;
        // The thresholds are not part of the transfer function, so storing the value is enough and
        // no rebuild is queued.
        case LowerThreshold: volume.lowerThreshold = u; break;
        default: volume.upperThreshold = u; break;
        }
        UpdateCursorAndTooltip(0.0f);
        e.consumed = true;
    } else if (const PresetId hovered = hoveredPoint_; hovered != 0) {
        // The vertical value comes first here, the opposite of the order in which AddPoint fills a
        // preset.
        volume.transferFunction.MovePresetById(hovered, v, u);
        AfterEdit();
        UpdateCursorAndTooltip(0.0f);
        e.consumed = true;
    } else if (!e.leftButton) {
        // Reached when the button is up and neither a marker nor a point was held, so a new point
        // appears on release and not at the end of a marker or point drag.
        OnLeftClick(e);
    }
}

void WindowHistogram::OnRightClick(MouseEventArgs& e) {
    if (e.consumed || !IsInside(e)) return;
    if (const PresetId hovered = hoveredPoint_; hovered != 0) {
        // Kept apart from hoveredPoint_, which the next mouse move over the editor resets, while
        // the menu's commands run later and need the point it was opened for.
        menuPoint_ = hovered;
        pointMenu_->Show(true);
    } else {
        (editMode_ ? editMenu_ : normalMenu_)->Show(true);
    }
    e.consumed = true;
}

void WindowHistogram::OnRightDrag(MouseEventArgs& e) {
    // The menu opens when the right button is released, not when it is pressed.
    if (!e.rightButton) OnRightClick(e);
}

void WindowHistogram::AfterEdit() {
    SwitchPreIntegrationOff();
    PostTransferFunctionUpdate();
}

void WindowHistogram::PostTransferFunctionUpdate() {
    if (!TheDataSynk.Get()) return;
    RenderTaskQueue::PostOrReplace(
        [] {
            // The task captures nothing and looks up the scene when it runs, so it needs no live
            // editor, updates the set that is current by then and does nothing if there is none.
            const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
            if (!synk) return;
            if (const std::shared_ptr<VolumeTexture> set = synk->GetVolumeTexture()) set->UpdateTransferFunctions();
        },
        "Update Transfer Function");
}

void WindowHistogram::ResetTransferFunction() {
    const Target target = FindTarget();
    if (!target.volume) return;
    TransferFunction& tf = target.volume->transferFunction;
    tf.SetPresets({});
    // The window is only brought back into range, not opened fully: -0.2 to 1.3 becomes 0 to 1,
    // while 0.2 to 0.6 stays as it is.
    tf.SetWindowMinimum(std::clamp(tf.GetWindowMinimum(), 0.0f, 1.0f));
    tf.SetWindowMaximum(std::clamp(tf.GetWindowMaximum(), 0.0f, 1.0f));
    PostTransferFunctionUpdate();
}

// Edit mode decides three things: whether a left click adds a point, which menu a right click on
// empty space opens, and whether the window markers can be grabbed.
void WindowHistogram::ToggleEditMode() { editMode_ = !editMode_; }

void WindowHistogram::OnCreateHeatmap() {
    const Target target = FindTarget();
    if (!target.volume) return;
    target.volume->transferFunction.SetDefaultPresets(HeatmapAlpha);
    AfterEdit();
}

void WindowHistogram::OnChangeColor() {
    const std::shared_ptr<ColorForm> form = TheColorForm;
    const PresetId menu = menuPoint_;
    if (!form || menu == 0) return;
    const Target target = FindTarget();
    if (!target.volume) return;
    // A separate copy, so a right click on another point while the colour form is open does not
    // redirect the chosen colour to that point.
    colorPoint_ = menu;
    // The form receives the address of this colour, so it has to be a member; a local would be
    // gone once this method returns.
    pointColor_ = target.volume->transferFunction.FindPresetById(menu).color;
    form->Open(&pointColor_, WhileAlive(&WindowHistogram::OnPointColorChanged));
}

void WindowHistogram::OnPointColorChanged(Color color) {
    const PresetId point = colorPoint_;
    // OnRemovePoint sets menuPoint_ to 0, so a colour that arrives after the removal is not
    // applied to any point.
    if (point != 0 && menuPoint_ != 0) {
        if (const Target target = FindTarget(); target.volume)
            target.volume->transferFunction.SetPresetColorById(point, color);
        // The id serves for one colour: until OnChangeColor sets it again, further calls change no
        // point and only run AfterEdit.
        colorPoint_ = 0;
    }
    AfterEdit();
}

void WindowHistogram::OnRemovePoint() {
    const PresetId menu = menuPoint_;
    if (menu == 0) return;
    const Target target = FindTarget();
    if (!target.volume) return;
    // Hides the colour form only if it is open for the point being removed; a form working on a
    // different point stays.
    if (colorPoint_ == menu)
        if (const std::shared_ptr<ColorForm> form = TheColorForm) form->Hide();
    target.volume->transferFunction.RemovePresetById(menu);
    menuPoint_ = 0;
    AfterEdit();
}

void WindowHistogram::OnSavePresets() {
    Log("Save Presets Button Hit", true);
    if (saveDialog_->IsOpen()) return;
    // The dialog's task shares the dialog, not the editor.
    saveDialog_->SetCallback(WhileAlive(&WindowHistogram::OnSaveFileChosen));
    saveDialog_->Start(IsRemoteSession() ? GL::Window : nullptr);
}

void WindowHistogram::OnLoadPresets() {
    Log("Load Presets Button Hit", true);
    if (openDialog_->IsOpen()) return;
    openDialog_->SetCallback(WhileAlive(&WindowHistogram::OnLoadFileChosen));
    openDialog_->Start(IsRemoteSession() ? GL::Window : nullptr);
}

String WindowHistogram::PresetsFileName(const String& path) {
    const std::string& text = path;
    // The name is kept only if the first ".presets", 8 characters long, ends it. "a.presets" has
    // it at 1, and 1 + 8 equals the length 9, so nothing is added. "a.presets.bak" has length 13,
    // so it becomes "a.presets.bak.presets", and "a" becomes "a.presets".
    const std::size_t at = text.find(".presets");
    // Case-sensitive, as the file names it writes are.
    return at == std::string::npos || at + 8 < text.size() ? String(path + ".presets") : path;
}

void WindowHistogram::OnSaveFileChosen(String path) {
    // Looked up when the dialog delivers its path, so the volume saved is the one selected then,
    // not the one selected when the menu item was chosen.
    const Target target = FindTarget();
    if (!target.volume) return;
    BasicVolumeTexture& volume = *target.volume;
    const String file = PresetsFileName(path);
    // Tables belong to the main thread: the save writes the points and
    // builds nothing.
    if (!SaveTransferFunctionFile(file, volume.transferFunction.GetPresets(), volume.dataMinimum, volume.dataMaximum))
        Log("Unable to save the transfer function to " + file, true);
}

void WindowHistogram::OnLoadFileChosen(String path) {
    const Target target = FindTarget();
    if (!target.volume) return;
    BasicVolumeTexture& volume = *target.volume;
    String reason;
    // Reads straight into the volume's own transfer function. On failure the reason is logged and
    // no rebuild is queued.
    if (!LoadTransferFunctionFile(path, volume.transferFunction, volume.dataMinimum, volume.dataMaximum, &reason)) {
        Log("Unable to load the transfer function from " + path + " (" + reason + ")", true);
        return;
    }
    // The table of that volume is rebuilt on the main thread, at the next
    // drain; the editor's thread builds nothing.
    const std::weak_ptr<BasicVolumeTexture> loaded = target.volume;
    RenderTaskQueue::Post(
        [loaded] {
            // The weak pointer keeps the queued task from prolonging the volume's life; if the
            // volume is gone before the task runs, nothing is rebuilt. Unlike
            // PostTransferFunctionUpdate, this updates the one volume that was loaded into, even
            // if another has been selected since.
            if (const auto volume = loaded.lock()) volume->UpdateTransferFunction();
        },
        "WindowHistogram::OnLoadFileChosen");
}
