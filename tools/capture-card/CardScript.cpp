/*
 * Turns a line-based text into a CardScript. ReadCardScript cuts the text into lines, removes
 * comments and splits each line into words, and ApplyLine picks the setting by the first word and
 * the number of words. A line that does not read is counted and leaves the script unchanged, and
 * reading goes on with the next. Repeated settings overwrite each other, while failures and events
 * are appended up to a limit.
 */
#include "CardScript.h"

#include <charconv>
#include <optional>

namespace rgbxcard {

namespace {

// The words are views into the caller's text and must not outlive it. A carriage return counts as
// a blank, so files with Windows line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        const std::size_t begin = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
        if (at > begin) words.push_back(line.substr(begin, at - begin));
    }
    return words;
}

// The whole word must be a number that fits 32 bits: "0x1F" gives 31, while "12x", "-5" and a lone
// "0x" give nothing.
std::optional<std::uint32_t> Number(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> Side(std::string_view word) {
    const std::optional<std::uint32_t> value = Number(word);
    if (!value || *value == 0 || *value > MaxSide) return std::nullopt;
    return value;
}

// One setting; false when the line does not read.
bool ApplyLine(const std::vector<std::string_view>& w, CardScript& script) {
    const std::string_view key = w[0];
    const std::size_t count = w.size();
    if (key == "inputs" && count == 2) {
        const auto n = Number(w[1]);
        if (!n || *n > MaxInputs) return false;
        script.inputs = *n;
        return true;
    }
    if (key == "signal" && count == 3) {
        const auto input = Number(w[1]), type = Number(w[2]);
        // The index is checked against MaxInputs and not against script.inputs, so a signal line
        // may come before the inputs line.
        if (!input || !type || *input >= MaxInputs) return false;
        script.signalTypes[*input] = *type;
        return true;
    }
    if (key == "size" && count == 3) {
        const auto width = Side(w[1]), height = Side(w[2]);
        if (!width || !height) return false;
        script.width = *width;
        script.height = *height;
        return true;
    }
    if (key == "limits" && count == 5) {
        const auto wMin = Side(w[1]), wMax = Side(w[2]), hMin = Side(w[3]), hMax = Side(w[4]);
        // All four values are checked before any is stored, so a bad line cannot leave half a
        // range behind.
        if (!wMin || !wMax || !hMin || !hMax || *wMin > *wMax || *hMin > *hMax) return false;
        script.widthMin = *wMin;
        script.widthMax = *wMax;
        script.heightMin = *hMin;
        script.heightMax = *hMax;
        return true;
    }
    if (key == "rate" && count == 2) {
        const auto rate = Number(w[1]);
        if (!rate || *rate == 0 || *rate > MaxRate) return false;
        script.rate = *rate;
        return true;
    }
    if (key == "reject-width" && count == 2) {
        const auto width = Number(w[1]);
        if (!width) return false;
        script.rejectsWidth = true;
        script.rejectedWidth = *width;
        return true;
    }
    if (key == "fail" && (count == 3 || count == 4)) {
        const auto code = Number(w[2]);
        // A missing call number is stored as 0, and a written 0 is refused, so 0 in a failure
        // always means that none was given.
        const auto call = count == 4 ? Number(w[3]) : std::optional<std::uint32_t>(0);
        if (!code || !call || (count == 4 && *call == 0) || script.failures.size() >= MaxFailures) return false;
        script.failures.push_back({std::string(w[1]), *code, *call});
        return true;
    }
    // Only timed events remain below, so one check covers all three kinds. The settings above
    // still apply when the event list is full.
    if (script.events.size() >= MaxEvents) return false;
    if (key == "nosignal" && count == 3) {
        const auto at = Number(w[1]), duration = Number(w[2]);
        if (!at || !duration) return false;
        script.events.push_back({TimedEvent::Kind::NoSignal, *at, *duration, 0});
        return true;
    }
    if (key == "invalid" && count == 4) {
        const auto at = Number(w[1]), a = Number(w[2]), b = Number(w[3]);
        if (!at || !a || !b) return false;
        script.events.push_back({TimedEvent::Kind::Invalid, *at, *a, *b});
        return true;
    }
    if (key == "resize" && count == 4) {
        const auto at = Number(w[1]);
        const auto width = Side(w[2]), height = Side(w[3]);
        if (!at || !width || !height) return false;
        script.events.push_back({TimedEvent::Kind::Resize, *at, *width, *height});
        return true;
    }
    return false;
}

}  // namespace

ScriptReading ReadCardScript(std::string_view text) {
    ScriptReading reading;
    std::size_t at = 0;
    // After a final newline one more pass sees an empty line, which is harmless. On the last line
    // end is text.size(), so at moves past it and the loop stops.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        // Blank and comment-only lines are not counted as rejected, and ApplyLine can rely on
        // having a first word.
        if (!words.empty() && !ApplyLine(words, reading.script)) ++reading.rejectedLines;
        at = end + 1;
    }
    return reading;
}

}  // namespace rgbxcard
