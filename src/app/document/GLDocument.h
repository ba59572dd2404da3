#pragma once
// The window's root control: every form is its child. It owns what several
// areas reach through it: the storage server, the patient trees of the
// browser's tabs (through their slots), the capture poll thread, the page
// buffer with its page-text thread and the document's modes; its
// constructor starts the loading of the reference data and decides the save
// folder.
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "anatomy/scene/SceneHooks.h"
#include "tools/overlay/OverlaySettings.h"
#include "app/document/GamePadBindings.h"
#include "foundation/text/String.h"
#include "gl/view/LiveRecord.h"
#include "gui/root/HeadControl.h"
#include "gui/root/PageTextOrigin.h"
#include "import/tree/DicomDirectory.h"

class Element;
class HierarchyNode;
class Menu;
class PageMailbox;
class StoreSCP;

class GLDocument : public HeadControl {
public:
    // Main thread. Shows the wait cursor, asks for the VR fonts in VR mode,
    // posts the reference-data loaders to the background worker, fills the
    // three tree slots with new, empty trees, decides the save folder and
    // shows the arrow cursor.
    GLDocument();
    // Releases the disc tree and the storage server, ends the capture poll
    // thread (joined) and only then deletes the capture source, empties the
    // other tree slots.
    ~GLDocument() override;

    // Main thread, once: the standard forms, the capture probe, the capture
    // forms, then ShowAgreement.
    void Initialize() override;
    // Shows the agreement (made once, "EULAForm") with text resource 135
    // and CreateForms as its answer, then starts the storage server unless
    // "--disable-PACS" asked not to. Nothing without PrimaryDocument.
    void ShowAgreement();
    // The agreement's answer, main thread (a render task): 5 ends the
    // program's loop and makes nothing; otherwise the scene controller and
    // the tool forms of the start-up table (once), then the tools'
    // connections to the scene and OnFormsCreated.
    void CreateForms(int answer);
    // Called at the end of every CreateForms that went on.
    virtual void OnFormsCreated();
    // The frame (DocumentFrame.cpp): the VR mirror view alone, or else the
    // capture picture, the overlay picture below the scene (not on top), the
    // GUI through its framebuffer (the render tasks first), the overlay
    // picture on top, the hover label and the caption.
    void Draw() override;
    // Nothing: the root has no background of its own. The scene and the
    // window's clear colour show wherever no form lies, and a GUI with
    // nothing on it leaves its framebuffer clear, so the frame skips the
    // composite.
    void DrawBackground(const Color& color) override;

    // The answer to "Quit?": Yes ends the main loop after its current pass,
    // No only logs. Runs on the thread that pressed the button.
    void OnQuitAnswer(int answer);

    // Main thread. Deletes the active capture source, tries the card and
    // keeps it when its start succeeds ("Using RGB-Pro"; else "No Capture
    // Devices found"), then starts the poll thread, which ends at once
    // without a source.
    void ProbeCaptureDevices();
    // The poll thread's body: polls the active source every 10 ms until
    // there is none or the document stops it. Returns 0.
    int CapturePollThreadMain();
    // Whether the poll thread is still polling.
    bool IsCapturePolling() const { return capturePolling_; }

    // Copies of the trees of the browser's tabs: disc folders, the local
    // archive, received files. Each copy stays whole while the tab's tree is
    // replaced; empty before a document filled the slots and after it went.
    DicomDirectory::Pointer FolderPatients() const;
    DicomDirectory::Pointer ArchivePatients() const;
    DicomDirectory::Pointer ReceivedPatients() const;

    // The files of one drop on the window, full paths; emitted on the
    // OpenGL worker, so the slots run there.
    boost::signals2::signal<void(const std::vector<String>&)> FilesDropped;

    // Mesh files (MeshFiles.cpp). The starters run on the mouse input thread
    // (structure menus): each makes the process-wide save dialog anew, which
    // frees the previous one once its task is done, and starts it on the
    // OpenGL worker; the chosen path reaches the matching write there, with
    // the dialog's lock held. Structures are never freed, so the completion
    // keeps a plain pointer. A null structure does nothing.
    static void SaveStructureSTL(Element* structure);
    static void SaveStructureWithModelsSTL(Element* structure);
    // Writes the structure's own mesh to path, ".stl" appended unless the
    // path ends so (case counts), and tells the user.
    static void WriteStructureSTL(Element* structure, String path);
    // Writes the structure's mesh to base + ".stl" and the merged working
    // meshes of every anatomy model (kind 1) to base + ".models.stl", base
    // being the path without a trailing ".stl". The merge is rebuilt in the
    // current body area's "Mesh Export Models" (made and shown on first use).
    static void WriteStructureWithModelsSTL(Element* structure, String path);
    // Each path whose name ends in ".obj" or ".stl" (any case) becomes a
    // custom structure named after its file, shown on both sides, in the
    // current body area's "Custom Objects". A file the mesh loader refuses
    // is skipped, the loader's line giving the reason. OpenGL worker
    // (FilesDropped).
    static void ImportMeshFiles(const std::vector<String>& paths);
    // Whether the mesh import takes the file: its name ends in ".obj" or
    // ".stl", in any case.
    static bool IsMeshFileName(const String& path);

    // The text drawn next to the cursor; the frame refreshes and reads it on
    // the main thread.
    String HoverLabel;

    // The modes. The mouse input thread writes them, the frame reads them.
    // The capture card's picture is drawn over the scene (outside a remote
    // session); the capture source reads it too.
    std::atomic<bool> ShowCaptureOverlay{false};
    // The per-frame update leaves the key form's visibility alone.
    std::atomic<bool> CaptureMode{false};
    // The scene takes part in the GUI: mouse forwarding, drawing, hover label.
    std::atomic<bool> SceneInput{false};

    // The tumour mode's choices.
    // The current body area is the scene's (anatomy/scene/SceneHooks.h):
    // its controller compares against it when it changes body area.
    std::atomic<std::int32_t>& BodyAreaNumber = CurrentBodyAreaNumber;
    std::atomic<std::int32_t> GlobalRiskUID{0};
    // CenterOnTarget centres the view on it when it is above 0.
    std::atomic<std::int32_t> TumorModeTargetUID{-1};
    std::atomic<std::int32_t> TumorModeDataOrientation{-1};
    // 0 male, any other value female.
    std::atomic<std::int32_t> TumorModeTargetSex{-1};

    // The DICOM storage server; made with the document, started when the
    // agreement is shown.
    std::shared_ptr<StoreSCP> StoreServer;

    // The page-text thread runs while it is set; StopPageThread clears it.
    std::atomic<bool> PageThreadRunning{true};
    // Where the relay-server clients leave the page replies that
    // SetSelectedElement asks for; the page-text thread takes them.
    const std::shared_ptr<PageMailbox> PageBuffer;
    // A new selection's element uid, emitted on the thread that selected
    // it (mostly the mouse input thread).
    boost::signals2::signal<void(std::int32_t)> ElementSelected;
    // A page text ready to be shown, with where it came from. The page-text
    // thread emits the relay servers' pages on itself; the slots post their
    // layout as render tasks and draw nothing here.
    boost::signals2::signal<void(const String&, PageTextOrigin)> PageTextReady;

    // Selects a structure, on any thread. The uid selected last again only
    // shows the hypertext form in front, unless its page could not be had:
    // then it is asked again like a new one. A new uid is kept, its page asked
    // of the relay servers into PageBuffer when there is an interface, and
    // announced through ElementSelected in any case.
    void SetSelectedElement(std::int32_t uid);
    // The page-text thread's body: a pass every 50 ms while PageThreadRunning
    // is set; StopPageThread wakes it at once.
    void PageTextLoop();
    // One look at the buffer: a waiting text is taken (the buffer emptied in
    // the same step), its markup converted (every three tabs to one, "<br>"
    // and "<BR>" to line feeds) and emitted with the server origin on the
    // calling thread; without one, a page the buffer gave up on (every
    // server failed, or none answered within 30 s) is emitted as the page
    // that could not be had, with the program origin. Returns whether a text
    // was emitted.
    bool PageTextPass();
    // Clears PageThreadRunning, wakes the page-text thread and waits for it
    // to end. The destructor does it; tests that drive the passes themselves
    // do it first.
    void StopPageThread();

    // Draw shows the VR mirror view instead of the GUI.
    std::atomic<bool> VRMirror{false};

    // The capture poll thread of the last probe; not running without one.
    std::thread CapturePollThread;

    // The storage server's received-file slot: files the file at `path` into
    // a copy of the document's received tree. A file that does not load, or
    // has no SOP Instance UID, is left alone. Runs on the thread of the
    // association that delivered the file, several at once; the tree locks
    // itself.
    static void OnFileReceived(std::shared_ptr<StoreSCP> server, String path);

    // Ends the poll thread and waits for it; the poll thread may not be
    // running when the capture source goes. The destructor does it, and so
    // does the shutdown, which ends the process with the document alive.
    void StopCapturePolling();

    // --- The frame, the mouse forwarding and the modes (DocumentFrame.cpp,
    // DocumentMouse.cpp, DocumentModes.cpp) ---

    // Main thread, once a frame before the drawing: the cross-section
    // programs, the checkerboard offset and the hover label from the mouse
    // and the highlight, the scene's update, the element framebuffer, the
    // capture button's state and the key form's visibility.
    void OnUpdate() override;
    // The overlay picture through its program (made once), in the current
    // viewport cell. Main thread.
    virtual void DrawOverlayImage();
    // The maker's caption at the cell's lower left; for a second after a
    // screenshot it names the screenshot and fades. Main thread.
    void DrawCaption();
    // The highlighted structure's name next to the cursor, boxed, one box
    // a line. Main thread.
    void DrawHoverLabel();
    // "Headset lost tracking" while a headset is on and its latest input
    // pass found it disconnected, lost or posed with numbers that are none;
    // empty otherwise. The frame draws it boxed above the caption, over the
    // GUI or over the VR mirror, so the user learns why the headset's
    // picture stands still.
    static String HeadsetNoticeText();
    // The alpha of the caption `elapsedSeconds` after the last screenshot:
    // from 255 down to 180 over the first second, then 128.
    static int CaptionAlpha(double elapsedSeconds);
    // The caption's text then: while the alpha fades it names the count.
    static String CaptionText(std::int32_t count, double elapsedSeconds);

    // A miss goes to the document's own handlers, which forward it to the
    // scene controller under the scene's gates. Mouse input thread.
    void DeliverMiss(MouseEventArgs& e) override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // Clears the highlights after an event nothing took, outside VR; and the
    // highlight text, which the hover label shows, once the pointer has gone
    // from the scene onto a form that took the event.
    void AfterMouseEvent(MouseEventArgs& e) override;
    // The document keeps its rectangle; the search and information forms
    // are laid out again for the new size. Main thread.
    void SetBounds(int top, int left, int width, int height) override;

    // Whether body area n's data package is installed.
    static bool IsBodyAreaAvailable(int n);
    // Starts the scene for body area n with the tumour-mode choices; the
    // two texts only describe the choice. Mouse input thread.
    void StartTumorMode(int n, const String& text, const String& detail);
    // The answer to "Home?": Yes leaves the scene for the home screen, No
    // only logs. Mouse input thread.
    void OnGoHomeAnswer(int answer);
    // The VR mirror view hides the 2D GUI while it runs; an entry while it
    // runs and a leave while it does not change nothing.
    void EnterVRMode();
    void LeaveVRMode();
    // Only the capture-mode form stays shown; every entry saves the
    // visibility again.
    void EnterCaptureMode();
    void ResumeNormalMode();
    // Moves the view to the tumour-mode target when there is one.
    virtual void CenterOnTarget();

    // The overlay picture: the overlay import's record, which the frame
    // draws (tools/overlay/OverlaySettings.h).
    LiveRecord<OverlaySettings>& Overlay = TheOverlaySettings;

private:
    // CreateForms connected ImportMeshFiles to FilesDropped. Main thread.
    bool meshImportConnected_ = false;

    // Forwards e to the scene controller's handler of the same kind when
    // the scene takes it (DocumentMouse.cpp).
    void ForwardToScene(MouseEventArgs& e, void (Control::*handler)(MouseEventArgs&), bool clickOnly);
    void DrawVRMirror();
    void DrawScene();

    // The caption and the hover label of one frame, fixed before the frame
    // draws them, so that the areas the GUI's composite leaves to them
    // (HeadControl::DrawGuiFramebufferUnder) are where they draw.
    struct CaptionLayer {
        String text;
        int alpha = 0;
    };
    struct HoverLabelLayer {
        String label;
        int cx = 0;
        int cy = 0;
    };
    // Notes a new screenshot count and its time.
    CaptionLayer NextCaption();
    // None while the label is off, empty or has nothing to draw with.
    std::optional<HoverLabelLayer> HoverLabelToDraw() const;
    void DrawCaptionLayer(const CaptionLayer& caption);
    void DrawHoverLabelLayer(const HoverLabelLayer& label);
    void DrawHeadsetNotice(const String& text);
    // Where each draws, in window pixels, with a line's margin for ink
    // reaching past the text's boxes.
    static std::optional<GL::ViewportRect> CaptionArea(const CaptionLayer& caption);
    static std::optional<GL::ViewportRect> HoverLabelArea(const HoverLabelLayer& label);
    static std::optional<GL::ViewportRect> HeadsetNoticeArea(const String& text);

    // NextCaption's memory of the screenshot counter and when it changed
    // (monotonic milliseconds). Main thread.
    std::int32_t captionCount_ = 0;
    double captionChangeTime_ = 0;

    // The page-text thread and what wakes it early (its stop).
    std::thread pageThread_;
    std::mutex pageThreadLock_;
    std::condition_variable pageThreadWake_;

    std::mutex capturePollLock_;
    std::condition_variable capturePollWake_;
    bool capturePollStop_ = false;
    std::atomic<bool> capturePolling_{false};

public:
    // --- Structure menus, object click and web searches (StructureMenus.cpp,
    // ObjectClick.cpp, WebSearch.cpp). All run on the mouse input thread;
    // structures and hierarchy rows are never freed, so a menu's actions
    // keep plain pointers to them. ---

    // The menu of a structure (with its hierarchy row, which adds the
    // entries for the structures below it); empty for a null structure.
    static std::shared_ptr<Menu> MakeStructureMenu(Element* structure, HierarchyNode* row);
    // The reduced menu of a row whose structure has no mesh; empty for null.
    static std::shared_ptr<Menu> MakeStructureInfoMenu(HierarchyNode* row);
    // The structure menu when the row's structure has a mesh, else the
    // information menu.
    static std::shared_ptr<Menu> MakeElementMenu(HierarchyNode* row);
    // The element signals' slots, connected by the constructor.
    void OnElementHover(MouseEventArgs& e, Element* structure);
    void OnElementPressed(MouseEventArgs& e, Element* structure);
    void OnElementReleased(MouseEventArgs& e, Element* structure);
    // Open the literature or the web search page for the search term while
    // a document exists.
    static void SearchLiterature(const Element* structure);
    static void SearchLiterature(const HierarchyNode* row);
    static void SearchWeb(const Element* structure);
    static void SearchWeb(const HierarchyNode* row);

private:
    // Whether the last event went to the scene rather than to a form. Mouse
    // input thread only.
    bool pointerOnScene_ = true;

    void ConnectElementHandlers();
    std::vector<boost::signals2::scoped_connection> elementConnections_;

    // --- Game pads (DocumentGamePad.cpp, GamePadBindings.cpp). ---
    // Declared before the reader, whose polling thread calls into them.
    GamePadBindings gamePadBindings_;

public:
    // The game-pad reader, made and started by the constructor; the
    // destructor stops it first.
    std::shared_ptr<Controller> GamePad;
    // The reader's two signals, on its polling thread.
    void OnGamePadButton(Controller::ControllerButton code, double value);
    void OnGamePadStick(Controller::ControllerButton code, double x, double y);
    // What the pad's buttons reach now: the scene controller with its volume
    // set and body area, the key-align and windowing forms, the preset hooks.
    static GamePadReach CurrentGamePadReach();
    // Makes the reader over `source` (the system's pads when null), connects
    // it and starts its polling.
    void StartGamePad(std::shared_ptr<PadSource> source = nullptr);
};

// The document, set once by start-up before the first frame and never
// cleared. Read without a lock on the main thread; other threads use
// GetDocument.
extern std::shared_ptr<GLDocument> PrimaryDocument;

// A copy of the document taken under DocumentLock; empty before start-up
// made it. Any thread.
std::shared_ptr<GLDocument> GetDocument();

// The uid last passed to SetSelectedElement that differed from the one
// before; 0 at first. Any thread.
extern std::atomic<std::int32_t> SelectedElementUID;
