#pragma once
// The presentation settings form: an ordered list of view presets (the
// process-wide presentation-setting list) that the user creates, deletes,
// titles and steps through, each bound to one of F1-F12. The scene
// controller saves the list with the scan set and reloads it with the set;
// the form only edits the list and asks for the save. A dropped review list
// turns each of its lines into a preset that shows one structure on one
// slice.
//
// Threads: the buttons, the drop-down and the text box on the mouse input
// thread; function keys and typing on the main thread; the game pad's
// shoulder buttons on its polling thread; the VR menus on theirs; the
// review-list import on the OpenGL worker; the re-show after a reload as a
// render task on the main thread.
//
// Locks: every operation runs under the form's own lock (re-entrant, so the
// import can delete and create inside it), which keeps the index, the
// counter and the controls in step. The list's lock is innermost: it is
// taken only to copy a record in or out. What may wait on another thread's
// lock runs after the form's lock is let go: applying a preset (the volume
// set posts render tasks, the deform form too), registering function keys
// (the hot-key manager runs its handlers, this form's among them, under its
// own lock) and the save requests (a post waits for a running drain, whose
// tasks take the form's lock).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"
#include "gui/keys/HotkeyManager.h"
#include "volume/presentation/PresentationSetting.h"

class DropDownBox;
class Label;
class PictureButton;
class TextBox;

class PresentationForm : public MinimalForm {
public:
    static constexpr int CreatePicture = 196;
    static constexpr int DeletePicture = 197;
    static constexpr int PreviousPicture = 157;
    static constexpr int NextPicture = 158;
    static constexpr const char* PlainTitle = "Presentation";
    static constexpr const char* SaveAfterDelete = "Saving Presets after Delete";
    static constexpr const char* SaveAfterHotkeyChange = "Saving Presets after Hotkey Change";
    // Also posted after a title edit.
    static constexpr const char* SaveAfterCreate = "Saving Presets after Create";
    // F1 is function-key number 1; twelve keys in all.
    static constexpr std::uint64_t FunctionKeyCount = 12;
    // Blend time after a review-list import, in seconds.
    static constexpr float ReviewTransitionSeconds = 0.25f;

    // Hidden, laid out once; re-shows the current preset after every presets
    // load of the scene controller that exists now.
    PresentationForm(String name, int top, int left, int width, int height);
    ~PresentationForm() override;

    // Captures the scene as a new last preset, gives it the function key
    // after the highest in use and makes it current without applying it;
    // nothing without a scene controller holding a volume set.
    void CreatePreset();
    // Erases the current preset (nothing when the index lies outside the
    // list); the one before becomes current, or the last after the first.
    void DeletePreset();
    // Wrap around; nothing on an empty list.
    void PreviousPreset();
    void NextPreset();
    // Shows and applies the current preset; the plain title when the index
    // lies outside the list.
    void ShowCurrentPreset();
    // The drop-down's choice ("0" or 112-123) for the current preset; the
    // key leaves any other preset that held it.
    void OnHotkeyChanged(const String& value);
    void OnTitleChanged(const String& text);
    // F1-F12: makes each preset holding the key current in turn.
    void OnHotkey(HotkeyManager::HotkeyInfo& key, unsigned int repeatCount);
    // The review-list import; OpenGL worker.
    void OnFilesDropped(const std::vector<String>& paths);

    // Enables the controls by the list's length and the index, read without
    // a lock (a frame may see them stale).
    void OnUpdate() override;
    // Tell the body area's 2D pass whether the form is shown.
    void Show(bool bringToFront) override;
    void Hide() override;

    // Index of the current preset; at or beyond the list's length none is.
    std::atomic<std::uint64_t> CurrentIndex{0};
    // Function-key numbers handed out so far; back to 0 when the list empties.
    std::atomic<std::uint64_t> NextHotkeyNumber{0};

    std::shared_ptr<PictureButton> buttonCreate;
    std::shared_ptr<PictureButton> buttonDelete;
    std::shared_ptr<Label> labelCurrentPreset;
    std::shared_ptr<Label> labelHotkey;
    std::shared_ptr<DropDownBox> dropHotkey;
    std::shared_ptr<Label> labelTitle;
    std::shared_ptr<TextBox> textTitle;
    std::shared_ptr<PictureButton> buttonPrevious;
    std::shared_ptr<PictureButton> buttonNext;

private:
    // What an operation leaves for after the form's lock is let go.
    struct Deferred {
        std::optional<PresentationSetting> apply;
        std::vector<int> keys;
        struct Save {
            const char* name;
            bool replacePending;
        };
        std::vector<Save> saves;
        std::optional<float> transitionSeconds;
    };
    // Runs an operation under the form's lock, then what it deferred. The
    // outermost call alone runs the deferred work: a nested one (the import
    // deleting and creating) adds to the outer call's.
    template <class Operation>
    void Run(Operation&& operation);
    void RunDeferred(Deferred& deferred);

    // The operations, under the form's lock.
    // The new preset's index; nothing when none was made.
    std::optional<std::size_t> CreateLocked(Deferred& deferred);
    void DeleteLocked(Deferred& deferred);
    void StepLocked(bool forward, Deferred& deferred);
    void ShowCurrentLocked(Deferred& deferred);
    void HotkeyLocked(int key, Deferred& deferred);
    void HotkeyChangedLocked(const String& value, Deferred& deferred);
    // False when the path is no review list or reads as none.
    bool ImportReviewList(const String& path, Deferred& deferred);
    // Title, text box and drop-down for the preset, without notification.
    void ShowTitleAndKey(const String& title, std::int32_t hotkey);

    void MakeControls();
    void LayOut();
    void Connect();

    std::recursive_mutex formLock_;
    // The deferred work of the outermost running operation; under formLock_.
    Deferred* running_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};
