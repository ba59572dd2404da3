/*
 * Turns a line-based text script into a description of a simulated VR session: display settings,
 * devices, timed poses, button and link events, injected faults, quit and dump times. Each line is
 * stripped of its comment, split into words and handed to a builder, which pulls typed arguments
 * from a per-line reader. The reader holds the line's first failure, so the builder can read
 * several arguments in a row before checking. One failed line ends the whole parse. Once every
 * line has passed, the timed lists are sorted and the result replaces the caller's script.
 */
#include "vr/sim/StandInScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace vr::sim {

namespace {

// Splits a line at runs of blanks, so "quit  5\r" gives "quit" and "5". The results are views into
// the line and own no text, so the script text must outlive them.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Counting '\r' as blank lets scripts with CRLF line ends parse like those with plain LF.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !blank(line[end])) ++end;
        // After trailing blanks, or on a blank line, end equals at, and no empty word is added.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be a finite number: "1.5x", "nan" and "inf" are not.
std::optional<double> Number(std::string_view word) {
    double value = 0;
    const char* end = word.data() + word.size();
    // from_chars ignores the locale and takes no leading plus sign, so "1.5" reads the same
    // everywhere and "+1.5" is refused.
    const auto [stop, fault] = std::from_chars(word.data(), end, value);
    if (fault != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The whole word must be a decimal integer: "90.0" stops at the point and is refused, as is a
// value too large for long long.
std::optional<long long> Integer(std::string_view word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, value);
    if (fault != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Reads one line's arguments; the first failure names itself.
class LineReader {
public:
    explicit LineReader(const std::vector<std::string_view>& words) : words_(words) {}

    // An empty reason means success, so every reason passed to Fail must have text.
    bool Failed() const { return !reason_.empty(); }
    const std::string& Reason() const { return reason_; }
    // Later failures are dropped, because after the first one the reads return empty or zero
    // values and would only yield misleading messages.
    void Fail(std::string reason) {
        if (reason_.empty()) reason_ = std::move(reason);
    }

    bool More() const { return next_ < words_.size(); }
    // Takes the next word, or fails with "missing" and the argument's name. Once the line has
    // failed it returns an empty view and does not advance, so a loop over More() must also test
    // Failed().
    std::string_view Word(const char* what) {
        if (Failed()) return {};
        if (!More()) {
            Fail(std::string("missing ") + what);
            return {};
        }
        return words_[next_++];
    }
    // Returns 0 on failure; callers must test Failed() before trusting a zero.
    double Real(const char* what) {
        const std::string_view word = Word(what);
        if (Failed()) return 0;
        const std::optional<double> value = Number(word);
        if (!value) Fail(std::string(what) + " is not a finite number: " + std::string(word));
        return value.value_or(0);
    }
    double Time() {
        const double time = Real("time");
        if (!Failed() && time < 0) Fail("time is negative");
        return time;
    }
    // Both bounds are included. On failure it returns 0 even where 0 is out of range: "size 0 600"
    // fails on the width with limits 1 to 8192.
    long long Whole(const char* what, long long lowest, long long highest) {
        const std::string_view word = Word(what);
        if (Failed()) return 0;
        const std::optional<long long> value = Integer(word);
        if (!value || *value < lowest || *value > highest) {
            Fail(std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + ": " + std::string(word));
            return 0;
        }
        return *value;
    }
    // Rejects leftover words. For "quit 5 now", reading the time leaves next_ at 2 of 3 words, so
    // the reason becomes "unexpected now".
    void End() {
        if (!Failed() && More()) Fail("unexpected " + std::string(words_[next_]));
    }

private:
    // Held by reference, so the word list must outlive the reader.
    const std::vector<std::string_view>& words_;
    // Starts at 1 because word 0 is the command itself, which the caller has already picked out.
    std::size_t next_ = 1;
    std::string reason_;
};

// Names match exactly, including case; an unknown name gives nullopt, which the caller turns into
// a failure.
std::optional<EVRButtonId> ButtonNamed(std::string_view name) {
    if (name == "menu") return k_EButton_ApplicationMenu;
    if (name == "grip") return k_EButton_Grip;
    if (name == "pad") return k_EButton_SteamVR_Touchpad;
    if (name == "trigger") return k_EButton_SteamVR_Trigger;
    return std::nullopt;
}

// Applies script lines to one StandInScript in place. Lines must come in file order, since a
// device has to be declared before others refer to it, and Finish() must follow the last one.
class ScriptBuilder {
public:
    explicit ScriptBuilder(StandInScript& script) : script_(script) {}

    // The order of reads in each branch is the order of words on the line, so moving a read
    // changes the script syntax. End() runs after every branch to refuse surplus words.
    void Command(LineReader& in, std::string_view command) {
        if (command == "size") {
            // Values are stored even if the line fails. That is harmless because
            // ParseStandInScript throws away the whole parsed script on failure.
            script_.width = std::uint32_t(in.Whole("width", 1, 8192));
            script_.height = std::uint32_t(in.Whole("height", 1, 8192));
        } else if (command == "pacing") {
            const std::string_view word = in.Word("pacing");
            if (word == "immediate") {
                // Zero marks immediate pacing; it cannot clash with a given rate, since those must
                // be above 0.
                script_.pacingHz = 0;
            } else if (!in.Failed()) {
                const std::optional<double> hz = Number(word);
                if (!hz || *hz <= 0 || *hz > 1000) in.Fail("pacing must be immediate or 1 to 1000 Hz");
                else script_.pacingHz = *hz;
            }
        } else if (command == "ipd") {
            script_.ipd = in.Real("ipd");
            if (!in.Failed() && (script_.ipd < 0 || script_.ipd > 1)) in.Fail("ipd must be 0 to 1 m");
        } else if (command == "fov") {
            script_.fovDegrees = in.Real("fov");
            if (!in.Failed() && (script_.fovDegrees <= 0 || script_.fovDegrees >= 180))
                in.Fail("fov must lie between 0 and 180 degrees");
        } else if (command == "device") {
            Device(in);
        } else if (command == "pose") {
            PoseKey key;
            // Time comes before the device: "pose 0 1 -0.2 -0.3 -0.4 0 0 0" puts device 1 at x
            // -0.2, y -0.3, z -0.4 at time 0, with no rotation.
            key.time = in.Time();
            DeviceScript* device = Declared(in);
            key.x = in.Real("x");
            key.y = in.Real("y");
            key.z = in.Real("z");
            key.yawDegrees = in.Real("yaw");
            key.pitchDegrees = in.Real("pitch");
            key.rollDegrees = in.Real("roll");
            if (device && !in.Failed()) device->poses.push_back(key);
        } else if (command == "press" || command == "release" || command == "touch" || command == "untouch") {
            ButtonEvent event;
            event.action = command == "press"     ? ButtonAction::Press
                           : command == "release" ? ButtonAction::Release
                           : command == "touch"   ? ButtonAction::Touch
                                                  : ButtonAction::Untouch;
            event.time = in.Time();
            DeviceScript* device = Declared(in);
            const std::string_view name = in.Word("button");
            const std::optional<EVRButtonId> button = ButtonNamed(name);
            if (!in.Failed() && !button) in.Fail("unknown button " + std::string(name));
            // An unknown button has already failed the line here, so button holds a value when it
            // is dereferenced.
            if (device && !in.Failed()) {
                event.button = *button;
                device->buttons.push_back(event);
            }
        } else if (command == "pad") {
            ButtonEvent event;
            event.action = ButtonAction::Pad;
            event.time = in.Time();
            DeviceScript* device = Declared(in);
            event.padX = float(in.Real("pad x"));
            event.padY = float(in.Real("pad y"));
            if (!in.Failed() && (std::fabs(event.padX) > 1 || std::fabs(event.padY) > 1))
                in.Fail("pad position must lie in -1..1");
            if (device && !in.Failed()) device->buttons.push_back(event);
        } else if (command == "connect" || command == "disconnect" || command == "lost" || command == "found") {
            LinkEvent event;
            event.action = command == "connect"      ? LinkAction::Connect
                           : command == "disconnect" ? LinkAction::Disconnect
                           : command == "lost"       ? LinkAction::Lost
                                                     : LinkAction::Found;
            event.time = in.Time();
            DeviceScript* device = Declared(in);
            if (device && !in.Failed()) device->links.push_back(event);
        } else if (command == "fault") {
            Fault(in);
        } else if (command == "quit") {
            const double time = in.Time();
            if (!in.Failed()) {
                // The earliest quit wins whatever the line order: "quit 9" followed by "quit 4"
                // gives 4. hasQuit keeps the first one from being compared with a time no line has
                // set.
                script_.quitTime = script_.hasQuit ? std::min(script_.quitTime, time) : time;
                script_.hasQuit = true;
            }
        } else if (command == "dump") {
            const double time = in.Time();
            if (!in.Failed()) script_.dumpTimes.push_back(time);
        } else {
            in.Fail("unknown command " + std::string(command));
        }
        in.End();
    }

    // Lines may give times in any order, so the lists are sorted once at the end. The sort is
    // stable so that events at the same time, such as a press and release both at 2, keep their
    // script order.
    void Finish() {
        for (DeviceScript& device : script_.devices) {
            auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
            std::stable_sort(device.poses.begin(), device.poses.end(), byTime);
            std::stable_sort(device.buttons.begin(), device.buttons.end(), byTime);
            std::stable_sort(device.links.begin(), device.links.end(), byTime);
        }
        // Dump times are bare numbers, so equal ones are interchangeable and need no stable sort.
        std::sort(script_.dumpTimes.begin(), script_.dumpTimes.end());
    }

private:
    // Reads a device index and returns its entry, or null after failing the reader if the index is
    // out of range or the device has not been declared on an earlier line.
    DeviceScript* Declared(LineReader& in) {
        const long long index = in.Whole("device index", 0, k_unMaxTrackedDeviceCount - 1);
        if (in.Failed()) return nullptr;
        DeviceScript& device = script_.devices[std::size_t(index)];
        if (!device.Declared()) {
            in.Fail("device " + std::to_string(index) + " is not declared");
            return nullptr;
        }
        return &device;
    }

    // Builds the device in a local and stores it only once all options are read. A second
    // declaration of the same index fails instead of replacing the first.
    void Device(LineReader& in) {
        const long long index = in.Whole("device index", 0, k_unMaxTrackedDeviceCount - 1);
        const std::string_view kind = in.Word("device class");
        if (in.Failed()) return;
        DeviceScript& device = script_.devices[std::size_t(index)];
        if (device.Declared()) return in.Fail("device " + std::to_string(index) + " is declared twice");
        ETrackedDeviceClass deviceClass = TrackedDeviceClass_Invalid;
        if (kind == "hmd") deviceClass = TrackedDeviceClass_HMD;
        else if (kind == "controller") deviceClass = TrackedDeviceClass_Controller;
        else if (kind == "tracker") deviceClass = TrackedDeviceClass_GenericTracker;
        else if (kind == "base") deviceClass = TrackedDeviceClass_TrackingReference;
        else return in.Fail("unknown device class " + std::string(kind));
        DeviceScript declared;
        declared.deviceClass = deviceClass;
        // Default model names are set before the options are read, so that "model" can override
        // them.
        if (deviceClass == TrackedDeviceClass_Controller) declared.modelName = "stand-in-controller";
        if (deviceClass == TrackedDeviceClass_TrackingReference) declared.modelName = "stand-in-base";
        // The Failed() test is what ends the loop after a bad option: Word() no longer advances
        // then, and More() would stay true for ever.
        while (in.More() && !in.Failed()) {
            const std::string_view option = in.Word("option");
            if (option == "left") declared.role = TrackedControllerRole_LeftHand;
            else if (option == "right") declared.role = TrackedControllerRole_RightHand;
            else if (option == "no-trigger") declared.hasTrigger = false;
            else if (option == "model") declared.modelName = std::string(in.Word("model name"));
            else in.Fail("unknown device option " + std::string(option));
        }
        if (!in.Failed()) device = std::move(declared);
    }

    void Fault(LineReader& in) {
        const std::string_view kind = in.Word("fault");
        if (in.Failed()) return;
        if (kind == "init") {
            // Zero is excluded because OpenVR uses it for no error; the upper limit is the largest
            // 32-bit int, so the cast keeps the value.
            script_.initError = int(in.Whole("init error", 1, 0x7fffffff));
        } else if (kind == "no-compositor") {
            script_.noCompositor = true;
        } else if (kind == "no-render-models") {
            script_.noRenderModels = true;
        } else if (kind == "model") {
            ModelFault fault;
            fault.name = std::string(in.Word("model name"));
            const std::string_view how = in.Word("model fault");
            if (in.Failed()) return;
            if (how == "error") {
                fault.error = int(in.Whole("model error", 1, 0x7fffffff));
                // "Still loading" for ever would hang the loader.
                if (!in.Failed() && fault.error == VRRenderModelError_Loading)
                    in.Fail("model error 100 means still loading: use loading N");
            } else if (how == "loading") {
                fault.loadingCalls = int(in.Whole("loading calls", 0, kMaxLoadingCalls));
            } else if (how == "texture-error") {
                fault.textureError = true;
            } else {
                in.Fail("unknown model fault " + std::string(how));
            }
            if (!in.Failed()) script_.modelFaults.push_back(std::move(fault));
        } else if (kind == "nan-pose") {
            // A bad pose is queued among the link events, so it is sorted by time together with
            // connects and losses.
            LinkEvent event;
            event.action = LinkAction::NanPose;
            event.time = in.Time();
            DeviceScript* device = Declared(in);
            if (device && !in.Failed()) device->links.push_back(event);
        } else {
            in.Fail("unknown fault " + std::string(kind));
        }
    }

    StandInScript& script_;
};

}  // namespace

// On failure, script is left untouched and error holds the 1-based line number and reason; on
// success, error is not written.
bool ParseStandInScript(std::string_view text, StandInScript& script, ScriptError& error) {
    StandInScript parsed;
    ScriptBuilder builder(parsed);
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this steps past the end of the text, which ends the
        // loop. A final newline adds no extra line.
        start = end + 1;
        // Blank and comment lines count too, so reported numbers match those in a text editor.
        if (++lineNumber > kMaxScriptLines) {
            error = {lineNumber, "more than " + std::to_string(kMaxScriptLines) + " lines"};
            return false;
        }
        // A '#' starts a comment even inside a word and there is no quoting, so a model name can
        // hold neither '#' nor blanks.
        const std::size_t comment = line.find('#');
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        const std::vector<std::string_view> words = Words(line);
        // Must precede the call to words.front(), which is undefined on an empty vector.
        if (words.empty()) continue;
        LineReader reader(words);
        builder.Command(reader, words.front());
        if (reader.Failed()) {
            error = {lineNumber, reader.Reason()};
            return false;
        }
    }
    builder.Finish();
    script = std::move(parsed);
    return true;
}

// The text obeys the parser's own rules: devices are declared before their poses. Each gets one
// key at time 0, with the headset at the origin and the controllers 0.2 to either side of it.
std::string_view DefaultStandInScript() {
    return "device 0 hmd\n"
           "device 1 controller left\n"
           "device 2 controller right\n"
           "pose 0 0 0 0 0 0 0 0\n"
           "pose 0 1 -0.2 -0.3 -0.4 0 0 0\n"
           "pose 0 2 0.2 -0.3 -0.4 0 0 0\n";
}

}  // namespace vr::sim
