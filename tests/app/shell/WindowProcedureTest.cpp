// The window's events as the program receives them: SDL events pushed into
// the test window's queue, handed out as window messages and handled by the
// window procedure in one pump, the way the main loop does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/MainLoop.h"
#include "app/shell/WindowMinimumSize.h"
#include "app/shell/WindowProcedure.h"
#include "app/shell/WindowTimers.h"
#include "app/state/AppState.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/CaretBlink.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/root/MouseInput.h"
#include "gui/support/TranslatedMouse.h"
#include "platform/input/KeyboardState.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/GLWindow.h"
#include "support/ChildProcess.h"
#include "support/GLTestWindow.h"

namespace {

using namespace platform;

// SDL_PushEvent copies the event into its queue and returns 1 only when it was queued, 0 when a
// filter dropped it. A failed assertion leaves just this helper, so the calling test runs on and
// is reported as failed.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// A pushed event does not change SDL's own key state, so the caller has to pass the modifiers that
// should count as held with each event.
void PushKey(bool down, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    Push(event);
}

// The zeroed event and the size less one keep the text terminated; text longer than the event's
// array is cut, perhaps in the middle of a character.
void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    Push(event);
}

// `clicks` is SDL's running count of presses, so 2 marks the second press of a double click.
void PushButton(bool down, Uint8 button, int x, int y, Uint8 clicks = 1) {
    Push(guitest::ButtonEvent(down, button, x, y, clicks));
}

// SDL's rule is that whoever takes a drop event frees its file name with SDL_free, hence the copy
// by SDL_strdup. The begin and complete events carry no name and get null.
void PushDrop(Uint32 type, const std::string& file = {}) {
    SDL_Event event{};
    event.type = type;
    event.drop.file = file.empty() ? nullptr : SDL_strdup(file.c_str());
    Push(event);
}

// One pump: every pending event, handed out and handled.
void DispatchAll() {
    // The loop runs until nothing is left to hand out, so the second message made from one event,
    // such as a double click after its press, is handled in the same call.
    WindowMessage message;
    while (PeekWindowMessage(message)) WndProc(message);
}

// Takes the keys it is given, in order.
class KeyRecorder : public Control {
public:
    KeyRecorder() : Control("KeyRecorder", 0, 0, 10, 10) {}
    bool OnKey(int key) override {
        keys.push_back(key);
        return true;
    }
    // Key codes (256 and up) and characters (below 256) land in one list, so a test checks their
    // order against each other too.
    std::vector<int> keys;
};

// The window procedure works on globals: the window, the locked document, the key state, the
// timers and the mouse queue. SetUp puts them into a known state and TearDown puts them back,
// since they outlive each test of the process.
class WindowProcedure : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = &testsupport::TestWindow();
        GL::Window = window_;
        // Pumping first brings in what the window system still has waiting, so that the flush
        // removes that as well and a test meets only the events it pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Leftover messages are handled before the recorder gets the focus, so they cannot show up
        // in its keys, and before the key state is cleared, so they cannot leave a key held.
        DispatchAll();
        ReleaseAllKeys();
        Keyboard::Init();
        focused_ = std::make_shared<KeyRecorder>();
        SetFocusControl(focused_);
    }
    void TearDown() override {
        SetFocusControl(nullptr);
        SetLockedDocument(nullptr);
        PrimaryDocument.reset();
        AreaOfInterestButtonRow.reset();
        ReleaseAllKeys();
        Keyboard::Init();
        StopTimers();
        AppRunning = true;
        GL::ScreenshotRequested = false;
        CaretVisible = true;
        // Mouse messages a test left unread would otherwise be the first ones the next test takes.
        while (TheMouseInput().TakeFront()) {}
        GL::Window = nullptr;
    }

    // Borrowed from the test support, which keeps one window for the tests; the fixture never
    // deletes it.
    GLWindow* window_ = nullptr;
    std::shared_ptr<KeyRecorder> focused_;
};

// Empties the queue, oldest message first, so a second call returns only what arrived since the
// first.
std::vector<QueuedMouseMessage> TakeQueuedMouse() {
    std::vector<QueuedMouseMessage> taken;
    while (const std::optional<QueuedMouseMessage> message = TheMouseInput().TakeFront()) taken.push_back(*message);
    return taken;
}

}  // namespace

TEST_F(WindowProcedure, ModifierKeysReachTheFocusedControlButNeverTheHotKeys) {
    int fired = 0;
    const auto count = [&](HotkeyManager::HotkeyInfo&, unsigned) { ++fired; };
    // The flags stand for Alt, Shift and Control in that order. The first three bindings match the
    // modifiers held when their key arrives below, so they would fire if modifier keys were looked
    // up as hot keys.
    HotkeyManager::Instance()->Register(VK_SHIFT, false, true, false, count);
    HotkeyManager::Instance()->Register(VK_CONTROL, false, true, true, count);
    HotkeyManager::Instance()->Register(VK_MENU, true, true, true, count);
    HotkeyManager::Instance()->Register(VK_LMENU, true, true, true, count);
    HotkeyManager::Instance()->Register(VK_RMENU, true, true, true, count);

    PushKey(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    PushKey(true, SDL_SCANCODE_RCTRL, KMOD_LSHIFT | KMOD_RCTRL);
    PushKey(true, SDL_SCANCODE_LALT, KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT);
    DispatchAll();
    // 256 plus the general codes 16, 17 and 18: the right Control key arrives as 273, not as 256
    // plus its own right-hand code.
    EXPECT_EQ(focused_->keys, (std::vector<int>{272, 273, 274}));
    EXPECT_EQ(fired, 0);
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LMENU, VK_RMENU})
        EXPECT_EQ(HotkeyManager::Instance()->Count({key, true, true, true}), 0u) << key;
}

TEST_F(WindowProcedure, TheKeyStateHoldsEachModifierUnderBothItsCodes) {
    PushKey(true, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
    PushKey(true, SDL_SCANCODE_LSHIFT, KMOD_RCTRL | KMOD_LSHIFT);
    DispatchAll();
    EXPECT_TRUE(Keyboard::IsKeyHeld(VK_CONTROL));
    EXPECT_TRUE(Keyboard::IsKeyHeld(VK_RCONTROL));
    EXPECT_FALSE(Keyboard::IsKeyHeld(VK_LCONTROL));
    EXPECT_TRUE(Keyboard::IsKeyHeld(VK_SHIFT));
    EXPECT_TRUE(Keyboard::IsKeyHeld(VK_LSHIFT));
    EXPECT_FALSE(Keyboard::IsKeyHeld(VK_RSHIFT));

    // The modifiers of a release are those still held after it, here only the left Shift. Both
    // Control codes must clear together while Shift stays.
    PushKey(false, SDL_SCANCODE_RCTRL, KMOD_LSHIFT);
    DispatchAll();
    EXPECT_FALSE(Keyboard::IsKeyHeld(VK_CONTROL));
    EXPECT_FALSE(Keyboard::IsKeyHeld(VK_RCONTROL));
    EXPECT_TRUE(Keyboard::IsKeyHeld(VK_SHIFT));
}

TEST_F(WindowProcedure, AKeyAndItsTextArriveAsVirtualKeyPlus256AndTheCharacter) {
    // Expected values are 256 plus the virtual key, then the character: A gives 256 + 65 = 321,
    // then 97. SDL sends no text for Control+C, Backspace or Return, so the program supplies the
    // character itself: C is 67, and 67 - 64 = 3. The left arrow and Alt+X yield no character.
    const struct {
        std::vector<SDL_Scancode> modifiers;
        Uint16 mod;
        SDL_Scancode key;
        const char* text;  // what SDL sends as text, if anything
        std::vector<int> expected;
    } cases[] = {
        {{}, KMOD_NONE, SDL_SCANCODE_A, "a", {321, 97}},
        {{SDL_SCANCODE_LSHIFT}, KMOD_LSHIFT, SDL_SCANCODE_A, "A", {272, 321, 65}},
        {{SDL_SCANCODE_LCTRL}, KMOD_LCTRL, SDL_SCANCODE_C, nullptr, {273, 323, 3}},
        {{SDL_SCANCODE_RCTRL}, KMOD_RCTRL, SDL_SCANCODE_Z, nullptr, {273, 346, 26}},
        {{}, KMOD_NONE, SDL_SCANCODE_BACKSPACE, nullptr, {264, 8}},
        {{}, KMOD_NONE, SDL_SCANCODE_TAB, nullptr, {265, 9}},
        {{}, KMOD_NONE, SDL_SCANCODE_RETURN, nullptr, {269, 13}},
        {{}, KMOD_NONE, SDL_SCANCODE_ESCAPE, nullptr, {283, 27}},
        {{}, KMOD_NONE, SDL_SCANCODE_LEFT, nullptr, {293}},
        {{SDL_SCANCODE_LALT}, KMOD_LALT, SDL_SCANCODE_X, nullptr, {274, 344}},
    };
    for (const auto& c : cases) {
        focused_->keys.clear();
        for (SDL_Scancode modifier : c.modifiers) PushKey(true, modifier, c.mod);
        PushKey(true, c.key, c.mod);
        // The text goes between the key's press and its release, where SDL delivers it. The
        // releases that follow must add nothing to the recorded keys.
        if (c.text) PushText(c.text);
        PushKey(false, c.key, c.mod);
        for (SDL_Scancode modifier : c.modifiers) PushKey(false, modifier);
        DispatchAll();
        EXPECT_EQ(focused_->keys, c.expected) << SDL_GetScancodeName(c.key);
    }
}

TEST_F(WindowProcedure, TextIsTakenAsLatin1AndOtherCharactersAreDropped) {
    // The bytes C3 A9 decode to 3 * 64 + 41 = 233. A character above 255 is left out without
    // ending the text, so the b after the euro sign still arrives. That literal is split because b
    // is a hex digit and would be read as part of the escape before it.
    const struct {
        const char* utf8;
        std::vector<int> expected;
    } cases[] = {
        {"\xC3\xA9", {233}},                       // é
        {"a\xC3\xA9\xE2\x82\xAC" "b", {97, 233, 98}},  // a é € b: the euro sign has no Latin-1 code
        {"\xC2\xA0\xC3\xBF", {160, 255}},          // no-break space, ÿ
        {"\xF0\x9F\x98\x80", {}},                  // an emoji
        {"\xA9x\xC3", {120}},                      // stray and cut-off bytes
    };
    for (const auto& c : cases) {
        focused_->keys.clear();
        PushText(c.utf8);
        DispatchAll();
        EXPECT_EQ(focused_->keys, c.expected) << c.utf8;
    }
}

TEST_F(WindowProcedure, KeysPressedAndReleasedWithinOnePumpStillFireTheirHotKeys) {
    // Scripted input presses and releases faster than the frames: all four
    // events wait in the queue together, and SDL's own key state is already
    // past them when the first key-down is handled.
    std::vector<unsigned> counts;
    // VK_F1 + 4 is 116, the code of F5. The callback's second argument is the running number of
    // presses of this binding.
    HotkeyManager::Instance()->Register(VK_F1 + 4, false, false, false,
                                        [&](HotkeyManager::HotkeyInfo&, unsigned count) { counts.push_back(count); });
    for (int press = 0; press < 2; ++press) {
        PushKey(true, SDL_SCANCODE_F5);
        PushKey(false, SDL_SCANCODE_F5);
    }
    DispatchAll();
    // One entry per press: a binding that fired twice for a press, or missed one, would change the
    // list.
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 2}));
    EXPECT_FALSE(Keyboard::IsKeyHeld(VK_F1 + 4));
}

TEST_F(WindowProcedure, ShiftEscapeFiresItsBindingAndEscapeAloneDoesNot) {
    int asked = 0;
    HotkeyManager::Instance()->Register(VK_ESCAPE, false, true, false, [&](HotkeyManager::HotkeyInfo&, unsigned) { ++asked; });
    PushKey(true, SDL_SCANCODE_ESCAPE);
    PushKey(false, SDL_SCANCODE_ESCAPE);
    DispatchAll();
    EXPECT_EQ(asked, 0);
    // The binding asks for Shift without naming a side, so the right key has to satisfy it as
    // well. Escape was already pressed once without it, and the count must still go from 0 to 1.
    PushKey(true, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT);
    PushKey(true, SDL_SCANCODE_ESCAPE, KMOD_RSHIFT);
    PushKey(false, SDL_SCANCODE_ESCAPE, KMOD_RSHIFT);
    PushKey(false, SDL_SCANCODE_RSHIFT);
    DispatchAll();
    EXPECT_EQ(asked, 1);
}

TEST_F(WindowProcedure, PrintScreenRequestsAScreenshotButNotWithAlt) {
    // This half comes first because the flag stays set once raised; after the plain key it could
    // no longer show that Alt+Print was ignored.
    PushKey(true, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(true, SDL_SCANCODE_PRINTSCREEN, KMOD_LALT);
    PushKey(false, SDL_SCANCODE_PRINTSCREEN, KMOD_LALT);
    PushKey(false, SDL_SCANCODE_LALT);
    DispatchAll();
    EXPECT_FALSE(GL::ScreenshotRequested.load());
    PushKey(true, SDL_SCANCODE_PRINTSCREEN);
    DispatchAll();
    EXPECT_TRUE(GL::ScreenshotRequested.load());
}

TEST_F(WindowProcedure, ClosingTheWindowOrAltF4OrTheSessionsEndStopsTheLoop) {
    const std::vector<std::vector<SDL_Event>> ways = [] {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_Event alt{};
        alt.type = SDL_KEYDOWN;
        alt.key.keysym.scancode = SDL_SCANCODE_LALT;
        alt.key.keysym.mod = KMOD_LALT;
        // The copy keeps the key-down type and the Alt modifier. Neither event sets a key symbol,
        // so the scancode alone tells which key is meant.
        SDL_Event f4 = alt;
        f4.key.keysym.scancode = SDL_SCANCODE_F4;
        return std::vector<std::vector<SDL_Event>>{{close}, {quit}, {alt, f4}};
    }();
    for (std::size_t i = 0; i < ways.size(); ++i) {
        // Each way leaves the flag false, so without this the later ways would pass whether they
        // worked or not.
        AppRunning = true;
        for (const SDL_Event& event : ways[i]) Push(event);
        DispatchAll();
        EXPECT_FALSE(AppRunning.load()) << "way " << i;
    }
    // F4 without Alt is an ordinary key.
    AppRunning = true;
    // The Alt pressed in the last way was never released, so this F4 is plain only through the
    // empty modifiers of its own event.
    PushKey(true, SDL_SCANCODE_F4);
    DispatchAll();
    EXPECT_TRUE(AppRunning.load());
}

TEST_F(WindowProcedure, ANewClientSizeResizesTheViewportCells) {
    SDL_Event size{};
    size.type = SDL_WINDOWEVENT;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    size.window.data1 = 1236;
    size.window.data2 = 567;
    Push(size);
    DispatchAll();
    EXPECT_EQ(GL::WindowWidth, 1236);
    EXPECT_EQ(GL::WindowHeight, 567);
    // The pushed event changed the program's idea of the size but not the real window, and
    // TearDown does not restore it. The checks above do not end the test when they fail, so this
    // line is reached either way.
    GL::ResizeWindow(window_->Width(), window_->Height());
}

TEST_F(WindowProcedure, MouseMessagesReachTheInputQueueOnlyWithTheDocument) {
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    DispatchAll();
    EXPECT_TRUE(TakeQueuedMouse().empty()) << "no document yet";

    // Having a locked document is not enough: mouse input is queued only while the root control is
    // named "Doc".
    auto notTheDocument = std::make_shared<Control>("Other", 0, 0, 10, 10);
    SetLockedDocument(notTheDocument);
    PushButton(false, SDL_BUTTON_LEFT, 10, 20);
    DispatchAll();
    EXPECT_TRUE(TakeQueuedMouse().empty()) << "a root of another name";

    SetLockedDocument(std::make_shared<Control>("Doc", 0, 0, 10, 10));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 7;
    // The right button is never pressed by an event of its own before this; the motion's button
    // mask alone makes it count as held in the messages that follow.
    motion.motion.state = SDL_BUTTON_RMASK;
    Push(motion);
    PushButton(true, SDL_BUTTON_LEFT, 301, 8);
    PushButton(false, SDL_BUTTON_LEFT, 301, 8);
    // This press is not released, so the left button stays held, and the messages after it carry
    // 0x1 for left and 0x2 for right, together 0x3.
    PushButton(true, SDL_BUTTON_LEFT, 301, 8, 2);
    PushButton(true, SDL_BUTTON_RIGHT, 40, 50, 2);
    PushButton(true, SDL_BUTTON_MIDDLE, 40, 50, 2);
    PushButton(false, SDL_BUTTON_MIDDLE, 40, 50);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.mouseX = 5;
    wheel.wheel.mouseY = 6;
    Push(wheel);
    DispatchAll();

    // The position is packed with y in the upper 16 bits and x in the lower: at(300, 7) is 7 *
    // 65536 + 300 = 459052.
    const auto at = [](int x, int y) { return std::int32_t(y << 16 | x); };
    const std::vector<QueuedMouseMessage> queued = TakeQueuedMouse();
    // Columns are message, wParam and lParam. The middle button adds 0x10 while it is down, giving
    // 0x13. The wheel's upper word 0xFF88 is -120 as a signed 16-bit number, one notch, above the
    // held buttons 0x3.
    const std::vector<std::vector<std::int64_t>> expected = {
        {512, 0x2, at(300, 7)},          // move, right button held
        {513, 0x3, at(301, 8)},          // left down
        {514, 0x2, at(301, 8)},          // left up
        {513, 0x3, at(301, 8)},          // left down again, the second press of a double click
        {515, 0x3, at(301, 8)},          // and its double click
        {516, 0x3, at(40, 50)},          // right down (its double click is not queued)
        {519, 0x13, at(40, 50)},         // middle down (its double click is not queued)
        {520, 0x3, at(40, 50)},          // middle up
        {522, 0xFF880003, at(5, 6)},     // wheel one notch toward the user
    };
    std::vector<std::vector<std::int64_t>> seen;
    for (const QueuedMouseMessage& m : queued) seen.push_back({m.message, m.wParam, m.lParam});
    EXPECT_EQ(seen, expected);
}

// The test takes the OpenGL worker's tasks itself: in a child process, since
// the worker another test of this process started never ends and would take
// them first.
TEST_F(WindowProcedure, ADropOfLongPathsArrivesWholeInOneTask) {
    testsupport::InChildProcess([] {
        auto document = std::make_shared<GLDocument>();
        PrimaryDocument = document;
        SetLockedDocument(document);
        std::vector<std::vector<String>> drops;
        document->FilesDropped.connect([&](const std::vector<String>& files) { drops.push_back(files); });

        // 5 + 290 + 9 characters make the 304 checked below. The file need not exist: only its
        // name travels through the drop.
        const std::string longPath = "/tmp/" + std::string(290, 'd') + "/scan.dcm";
        ASSERT_EQ(longPath.size(), 304u);
        PushDrop(SDL_DROPBEGIN);
        PushDrop(SDL_DROPFILE, longPath);
        // Unlike typed text, a path keeps its UTF-8 bytes unchanged up to the listener.
        PushDrop(SDL_DROPFILE, "/tmp/\xC3\xA9.stl");
        PushDrop(SDL_DROPCOMPLETE);
        DispatchAll();
        // A marker queued behind the drop: had each file made a task of its own, the second Take
        // would return that task instead of this one.
        PostGLTask("Sentinel", [] {});

        NamedTask task = GLTaskQueue().Take();
        EXPECT_EQ(task.name, "DragDropFilesEvent");
        // The listener is called from the task's body, which runs here on the test's own thread,
        // so `drops` needs no lock.
        task.body();
        EXPECT_EQ(GLTaskQueue().Take().name, "Sentinel") << "one task for the whole drop";
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0], (std::vector<String>{longPath, "/tmp/\xC3\xA9.stl"}));
    });
}

TEST_F(WindowProcedure, TheMinimumWidthMakesRoomForTheAreasOfInterestButtonRow) {
    auto row = std::make_shared<Control>("ButtonRow", 0, 0, 1000, 20);
    AreaOfInterestButtonRow = row;
    EXPECT_EQ(MinimumWindowWidth(), 910) << "no document yet";
    PrimaryDocument = std::make_shared<GLDocument>();
    // With a document and a row the minimum is the row's width plus 40, but at least 912: 800 + 40
    // = 840 is raised to 912, 872 + 40 meets it exactly, and 873 gives 913.
    const struct {
        int rowWidth;
        int minimum;
    } cases[] = {{1000, 1040}, {800, 912}, {872, 912}, {873, 913}};
    for (const auto& c : cases) {
        row->SetWidth(c.rowWidth);
        // The minimum is worked out again by the main loop's frame, so the new row width reaches
        // the window only after one has run.
        ASSERT_EQ(RunFrames(1), 1);
        int width = 0, height = 0;
        window_->GetMinimumSize(&width, &height);
        EXPECT_EQ(width, c.minimum) << c.rowWidth;
        EXPECT_EQ(height, 512);
    }
    // Only the test's own pointer is dropped; AreaOfInterestButtonRow is left alone, and the
    // minimum must still fall back to the 910 that holds without a row.
    row.reset();
    ASSERT_EQ(RunFrames(1), 1);
    int width = 0, height = 0;
    window_->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, 910) << "the row is gone";
}

TEST_F(WindowProcedure, TheCaretFlagFlipsEvery530Milliseconds) {
    double now = 1000;
    // The timers read the time through this function, so changing `now` moves their clock without
    // waiting. It refers to a local variable, so they must be stopped before the test returns.
    StartTimers([&] { return now; });
    const bool start = CaretVisible.load();
    // `flipped` is relative to the starting value, not to the step before. The flag turns at 1000
    // + 530 = 1530 and back at 2060. The frame at 3000 comes late for 2590 and turns it once; the
    // next turn counts from 3000, so 3529 is still too early.
    const struct {
        double at;
        bool flipped;
    } steps[] = {{1529, false}, {1530, true}, {2059, true}, {2060, false}, {3000, true}, {3529, true}};
    for (const auto& step : steps) {
        now = step.at;
        ASSERT_EQ(RunFrames(1), 1);
        EXPECT_EQ(CaretVisible.load(), step.flipped ? !start : start) << step.at;
    }
    StopTimers();
    // Far past the next turn, which was due at 3530, so a timer still running would flip the flag
    // here.
    now = 10000;
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(CaretVisible.load(), !start) << "stopped timers fire no more";
}
