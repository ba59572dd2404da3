/*
 * Runs a capture card through a library loaded at run time. A start loads the library, picks an
 * input, registers the callbacks and begins capturing; from then on the library calls OnFrame,
 * which copies each accepted picture into the process-wide card state, and Poll turns that state's
 * valid flag into the signal the rest of the program sees. The settings lock serialises the
 * control calls and is taken again by nested ones, so it has to be recursive. The frame lock
 * guards the picture and is not held during a stop.
 */
#include "capture/input/CaptureRGB.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "capture/input/CaptureCardState.h"
#include "foundation/logging/Log.h"
#include "gl/textures/TextureManager.h"

using capturecard::Card;
using capturecard::Entry;
using rgbx::Handle;
namespace E = rgbx;

SharedSlot<CaptureBase> ActiveCaptureDevice;

namespace {

std::mutex makerLock;
CaptureDeviceMaker maker;

String Unsigned(std::uint32_t value) { return String(std::to_string(value)); }

// The library fills the field only on success: a failed call leaves the
// last good value, and says so in the log.
void ReadValue(rgbx::Entry entry, Handle handle, std::atomic<std::uint32_t>& field) {
    std::uint32_t value = field.load();
    if (const std::uint32_t result = Entry<rgbx::GetValueFn>(entry)(handle, &value)) {
        Log(String(rgbx::EntryName(entry)) + " failed: " + Unsigned(result));
        return;
    }
    field = value;
}

// A set call's result; a failure is logged with the call's name.
std::uint32_t SetCardValue(rgbx::Entry entry, Handle handle, std::uint32_t value) {
    const std::uint32_t result = Entry<rgbx::SetValueFn>(entry)(handle, value);
    if (result != 0) Log(String(rgbx::EntryName(entry)) + " failed: " + Unsigned(result));
    return result;
}

}  // namespace

namespace capturecard {

// The callbacks are registered with a user value of 0 and are static, so they reach their data
// through this one state. It is built on first use, whatever order the files' globals are
// initialised in.
CardState& Card() {
    static CardState state;
    return state;
}

}  // namespace capturecard

CaptureRGB::CaptureRGB() = default;

CaptureRGB::~CaptureRGB() {
    capturecard::CardState& card = Card();
    running = false;
    // Late frames are dropped from here on. The stop waits for the library's
    // thread, so it must not hold the frame lock that thread may want.
    card.stopping = true;
    {
        std::lock_guard settings(settingsLock_);
        // The input is closed before the library is freed. The exchange leaves 0 behind, so the
        // handle is freed once, also when a start failed after loading.
        StopCapture();
        if (const Handle library = library_.exchange(0))
            static_cast<void>(Entry<rgbx::FreeFn>(E::Entry::RGBFree)(library));
    }
    std::lock_guard frame(card.frameLock);
    // Under the frame lock OnFrame has either finished raising this object's counter or will find
    // no owner. The comparison leaves the entry alone when another object has since opened the
    // input.
    if (card.owner == this) card.owner = nullptr;
}

// Each failure returns at once and leaves what was already acquired to the destructor. The kind is
// set first, so it is non-zero even after a failed start.
bool CaptureRGB::StartCapture() {
    std::lock_guard settings(settingsLock_);
    kind = KindCaptureCard;
    TextureManager& textures = TextureManager::Instance();
    const int loaded = textures.LoadResource(NoSignalPicture);
    // AlreadyExists counts as success because an earlier source may have loaded the picture.
    // Failing to load it does not stop the start.
    if (loaded == TextureResult::Done || loaded == TextureResult::AlreadyExists) {
        noSignalPicture_ = textures.GetResource(NoSignalPicture);
    }

    const rgbx::EntryTable* table = nullptr;
    if (rgbx::LoadLibrary(rgbx::LibraryPath(), table) != 0) {
        Log("Unable to dynamically load RGB DLL");
        return false;
    }
    capturecard::CardState& card = Card();
    // Has to be stored before the first Entry call, which looks functions up through this pointer.
    card.table = table;

    Handle library = 0;
    if (Entry<rgbx::LoadFn>(E::Entry::RGBLoad)(&library) != 0) {
        Log("Unable to load RGB DLL");
        return false;
    }
    library_ = library;

    // Finding no input does not end the start here; the result of OpenInput decides.
    const FoundInput found = FindInput();
    input = found.index;
    {
        // The header handed back with every buffer describes the input's
        // picture, rows top first.
        std::lock_guard frame(card.frameLock);
        // Filled before the input opens, since frames can arrive as soon as capturing begins. For
        // 1280 by 720 the height is -720 and the image size 1280 * 720 * 3 = 2764800 bytes.
        card.header = rgbx::BitmapInfoHeader{};
        card.header.width = std::int32_t(found.width);
        card.header.height = -std::int32_t(found.height);
        card.header.imageSize = found.width * found.height * 3;
        card.header.xPelsPerMeter = 3000;
        card.header.yPelsPerMeter = 3000;
    }
    if (OpenInput(found.index) != 0) {
        Log("Start Capture failed, after proper initialization");
        return false;
    }
    running = true;
    {
        std::lock_guard hold(randomLock_);
        random_.seed(std::uint32_t(std::time(nullptr)));
    }
    LoadOverlaySettings();
    return true;
}

// Picks the last input with a usable signal type: with none, usable, usable the index is 2. When
// no input has one, the index is 0.
CaptureRGB::FoundInput CaptureRGB::FindInput() {
    FoundInput found;
    std::uint32_t count = 0;
    const std::uint32_t counted = Entry<rgbx::CountFn>(E::Entry::RGBGetNumberOfInputs)(&count);
    inputCount = count;
    if (counted != 0 || count == 0) {
        Log("Capture RGB, No Valid Inputs");
        return found;
    }
    std::uint32_t chosen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0, width = 0, height = 0, refresh = 0;
        if (Entry<rgbx::SignalTypeFn>(E::Entry::RGBGetInputSignalType)(i, &type, &width, &height, &refresh) != 0) {
            Log("Unable to get Input Signal Types: " + Unsigned(count) + " iteration " + Unsigned(i));
            // One failed query ends the search with index 0, even if an earlier input had been
            // chosen; the size is that of the last input that answered.
            return {0, found.width, found.height};
        }
        // The size handed back is the last input's asked, whichever is chosen.
        found.width = width;
        found.height = height;
        if (type != rgbx::SignalTypeNone && type != rgbx::SignalTypeUnusable) chosen = i;
    }
    found.index = chosen;
    return found;
}

// Returns the first non-zero result, or 0 once capturing has begun. The library must be loaded,
// and the callbacks are registered before the capture starts so that they see its first frame.
std::uint32_t CaptureRGB::OpenInput(std::uint32_t index) {
    capturecard::CardState& card = Card();
    {
        std::lock_guard frame(card.frameLock);
        card.owner = this;
    }
    // An earlier stop leaves this flag set, and OnFrame drops everything while it is.
    card.stopping = false;
    Handle handle = 0;
    if (const std::uint32_t result = Entry<rgbx::OpenInputFn>(E::Entry::RGBOpenInput)(index, &handle)) return result;
    // Stored before the remaining steps, so that StopCapture can close the input if one of them
    // fails, and because the callbacks use it.
    card.input = handle;
    using SetValue = rgbx::SetValueFn;
    if (const std::uint32_t result = Entry<SetValue>(E::Entry::RGBSetFrameDropping)(handle, 0)) return result;
    if (const std::uint32_t result =
            Entry<rgbx::SetFrameCapturedFnFn>(E::Entry::RGBSetFrameCapturedFn)(handle, &CaptureRGB::OnFrame, 0))
        return result;
    if (const std::uint32_t result =
            Entry<rgbx::SetNoSignalFnFn>(E::Entry::RGBSetNoSignalFn)(handle, &CaptureRGB::OnNoSignal, 0))
        return result;
    if (const std::uint32_t result = Entry<rgbx::SetInvalidSignalFnFn>(E::Entry::RGBSetInvalidSignalFn)(
            handle, &CaptureRGB::OnInvalidSignal, 0))
        return result;
    if (const std::uint32_t result = Entry<SetValue>(E::Entry::RGBSetPixelFormat)(handle, rgbx::PixelFormatRGB24))
        return result;
    std::uint32_t format = 0;
    if (const std::uint32_t result = Entry<rgbx::GetValueFn>(E::Entry::RGBGetPixelFormat)(handle, &format))
        return result;
    // The format is read back rather than assumed: the header returned with each buffer has its
    // image size computed for 3 bytes per pixel.
    if (format != rgbx::PixelFormatRGB24) return OpenErrorPixelFormat;
    if (const std::uint32_t result = Entry<SetValue>(E::Entry::RGBSetDownScaling)(handle, 0)) return result;
    if (const std::uint32_t result = Entry<SetValue>(E::Entry::RGBEnableCropping)(handle, 0)) return result;
    // Fetches the limits that SetCaptureSize clamps to. It takes the settings lock again, which
    // the callers already hold.
    ReadCaptureSettings();
    // A previous stop may have switched this off; left off, OnFrame would hand no buffer back to
    // the library.
    card.bufferReturn = true;
    return Entry<rgbx::HandleFn>(E::Entry::RGBStartCapture)(handle);
}

// Refreshes every field independently, so one failing query does not hold up the others. Without a
// loaded library it returns before any entry is used.
void CaptureRGB::ReadCaptureSettings() {
    std::lock_guard settings(settingsLock_);
    if (!Card().table.load()) return;
    const Handle handle = Card().input;
    ReadValue(E::Entry::RGBGetCaptureWidthMaximum, handle, captureWidthMaximum);
    ReadValue(E::Entry::RGBGetCaptureWidthMinimum, handle, captureWidthMinimum);
    ReadValue(E::Entry::RGBGetCaptureWidth, handle, captureWidth);
    ReadValue(E::Entry::RGBGetCaptureHeightMaximum, handle, captureHeightMaximum);
    ReadValue(E::Entry::RGBGetCaptureHeightMinimum, handle, captureHeightMinimum);
    ReadValue(E::Entry::RGBGetCaptureHeight, handle, captureHeight);
    ReadValue(E::Entry::RGBGetFrameRate, handle, frameRate);
    ReadValue(E::Entry::RGBGetCaptureState, handle, captureState);
}

void CaptureRGB::SetCaptureSize(std::uint32_t width, std::uint32_t height) {
    std::lock_guard settings(settingsLock_);
    if (!Card().table.load()) return;
    // Clamps to the limits last read from the card: with 160 and 1920, a width of 100 becomes 160
    // and 4000 becomes 1920.
    if (width <= captureWidthMinimum) width = captureWidthMinimum;
    else if (width >= captureWidthMaximum) width = captureWidthMaximum;
    if (height <= captureHeightMinimum) height = captureHeightMinimum;
    else if (height >= captureHeightMaximum) height = captureHeightMaximum;
    const Handle handle = Card().input;
    // A width the card refuses in the test is skipped and the old one stays, while the height is
    // still set. A width that passes the test but fails to be set closes the input.
    if (Entry<rgbx::SetValueFn>(E::Entry::RGBTestCaptureWidth)(handle, width) == 0 &&
        SetCardValue(E::Entry::RGBSetCaptureWidth, handle, width) != 0) {
        StopCapture();
        return;
    }
    if (SetCardValue(E::Entry::RGBSetCaptureHeight, handle, height) != 0) {
        StopCapture();
        return;
    }
    // Read back so that the fields hold the size the card reports, not the one asked for.
    ReadCaptureSettings();
}

// Closes the input and returns the result of the close alone; failures of the two steps before it
// are logged and do not end the stop. With no input open it does nothing, so repeated calls are
// harmless. The caller must not hold the frame lock.
std::uint32_t CaptureRGB::StopCapture() {
    std::lock_guard settings(settingsLock_);
    capturecard::CardState& card = Card();
    const Handle handle = card.input;
    if (handle == 0) return 0;
    // Set before any library call, so frames arriving during the stop are neither copied nor
    // handed back. It stays set until the next OpenInput.
    card.stopping = true;
    if (const std::uint32_t result = Entry<rgbx::SetValueFn>(E::Entry::RGBUseOutputBuffers)(handle, 0); result == 0)
        card.bufferReturn = false;
    else
        Log("RGB StopCapture Error 1 : " + Unsigned(result));
    if (const std::uint32_t result = Entry<rgbx::HandleFn>(E::Entry::RGBStopCapture)(handle))
        Log("RGB StopCapture Error 2 : " + Unsigned(result));
    const std::uint32_t closed = Entry<rgbx::HandleFn>(E::Entry::RGBCloseInput)(handle);
    if (closed != 0) Log("RGB StopCapture Error 3: " + Unsigned(closed));
    // Cleared even when the close failed: the handle is not used again, and a later stop returns
    // early.
    card.input = 0;
    return closed;
}

// Searches the inputs afresh, as the signal may have moved to another one. The library stays
// loaded, and the old input is closed before the new one opens. The result is 0 on success,
// otherwise the error code.
std::uint32_t CaptureRGB::Reopen() {
    std::lock_guard settings(settingsLock_);
    if (!Card().table.load()) return rgbx::LoadErrorCannotOpen;
    StopCapture();
    const FoundInput found = FindInput();
    input = found.index;
    return OpenInput(found.index);
}

bool CaptureRGB::IsInputOpen() const { return Card().input != 0; }

// The flag reflects the last event, not the age of the last frame: a mere pause in frames leaves
// the signal on until a signal callback clears it.
bool CaptureRGB::UpdateSignal() {
    hasSignal = Card().frameValid.load();
    return hasSignal;
}

void CaptureRGB::Poll() { static_cast<void>(UpdateSignal()); }

void CaptureRGB::OnFrame(Handle /*window*/, Handle /*handle*/, const void* header, const void* pixels,
                         Handle /*user*/) {
    capturecard::CardState& card = Card();
    if (card.stopping || !header) return;
    // Only the three fields the picture needs are read, from their offsets:
    // the header is the library's, of whatever layout it has beyond them.
    std::int32_t width = 0, height = 0;
    std::uint16_t bitCount = 0;
    // Copied bytewise, so the header needs no particular alignment.
    std::memcpy(&width, static_cast<const std::uint8_t*>(header) + 4, sizeof(width));
    std::memcpy(&height, static_cast<const std::uint8_t*>(header) + 8, sizeof(height));
    std::memcpy(&bitCount, static_cast<const std::uint8_t*>(header) + 14, sizeof(bitCount));
    // Widened to 64 bits first, because the lowest 32-bit number has no positive counterpart in 32
    // bits. A height of -720, rows top first, gives 720.
    const std::int64_t columns = std::llabs(std::int64_t(width));
    const std::int64_t rows = std::llabs(std::int64_t(height));
    // A frame that no picture of this card can be is not copied: its size
    // would decide how much is read from the library's buffer.
    const bool acceptable = pixels && (bitCount == 24 || bitCount == 32) && columns >= 1 &&
                            columns <= MaxFrameSide && rows >= 1 && rows <= MaxFrameSide;
    if (acceptable) {
        std::lock_guard frame(card.frameLock);
        // Asked again because a stop may have begun while this thread waited for the lock.
        if (card.stopping) return;
        card.bytesPerPixel = bitCount / 8;
        card.frameWidth = int(columns);
        card.frameHeight = int(rows);
        card.frameValid = true;
        // Rows are taken as packed, without padding: 1280 by 720 at 32 bits is 4 * 720 * 1280 =
        // 3686400 bytes. The factors are widened before multiplying, so the product is not
        // computed in int.
        const std::size_t size = std::size_t(card.bytesPerPixel) * std::size_t(rows) * std::size_t(columns);
        card.frameBytes.resize(size);
        std::memcpy(card.frameBytes.data(), pixels, size);
        ++card.frameSerial;
        if (card.owner) ++card.owner->grabbed;
    }
    // Reached for refused frames as well, so their buffers also return to the library. The frame
    // lock is already released here, and nothing is handed back once a stop has begun.
    if (card.bufferReturn && !card.stopping)
        static_cast<void>(Entry<rgbx::ChainOutputBufferFn>(E::Entry::RGBChainOutputBuffer)(card.input, &card.header,
                                                                                         pixels));
}

// Marks the picture invalid, then passes the event to the library's own RGBNoSignal and returns
// its result. The last frame's bytes stay in place.
std::uint32_t CaptureRGB::OnNoSignal(Handle /*window*/, Handle /*handle*/, Handle /*user*/) {
    capturecard::CardState& card = Card();
    card.frameValid = false;
    return Entry<rgbx::HandleFn>(E::Entry::RGBNoSignal)(card.input);
}

std::uint32_t CaptureRGB::OnInvalidSignal(Handle /*window*/, Handle /*handle*/, std::uint32_t horizontal,
                                          std::uint32_t vertical, Handle /*user*/) {
    capturecard::CardState& card = Card();
    card.frameValid = false;
    return Entry<rgbx::InvalidSignalDefaultFn>(E::Entry::RGBInvalidSignal)(card.input, horizontal, vertical);
}

// An empty source brings back the built-in generator. The source runs with the random lock held,
// so its calls do not overlap and it must not call back into these two methods.
void CaptureRGB::SetRandomSource(RandomSource source) {
    std::lock_guard hold(randomLock_);
    randomSource_ = std::move(source);
}

std::uint32_t CaptureRGB::NextRandom() {
    std::lock_guard hold(randomLock_);
    if (randomSource_) return randomSource_();
    // Non-negative as a signed number.
    return random_() & 0x7fffffffu;
}

void SetCaptureDeviceMaker(CaptureDeviceMaker newMaker) {
    std::lock_guard hold(makerLock);
    maker = std::move(newMaker);
}

std::shared_ptr<CaptureBase> MakeCaptureDevice() {
    CaptureDeviceMaker make;
    {
        std::lock_guard hold(makerLock);
        // Copied so that the maker runs without the lock; it may then take its time or set another
        // maker itself.
        make = maker;
    }
    if (make) return make();
    return std::make_shared<CaptureRGB>();
}
