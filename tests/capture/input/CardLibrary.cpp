#include "capture/input/CardLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "capture/input/RgbxLibrary.h"

namespace cardtest {

namespace {

void* Module() {
    static void* module = dlopen(VELKORA_RGBX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return module;
}

template <typename Fn>
Fn Control(const char* name) {
    // Fn has to match the exported function exactly, since nothing checks the cast. A failed
    // lookup aborts because there is no usable pointer to return.
    void* module = Module();
    if (!module) {
        ADD_FAILURE() << "the stand-in card's library does not load: " << dlerror();
        std::abort();
    }
    void* entry = dlsym(module, name);
    if (!entry) {
        ADD_FAILURE() << "the stand-in card lacks " << name;
        std::abort();
    }
    return reinterpret_cast<Fn>(entry);
}

}  // namespace

std::string LibraryPath() { return VELKORA_RGBX_LIBRARY; }

std::uint32_t Script(const std::string& script) {
    return Control<std::uint32_t (*)(const char*)>("RGBXSimScript")(script.c_str());
}

std::vector<std::string> CallLog() {
    auto log = Control<std::uint32_t (*)(char*, std::uint32_t)>("RGBXSimCallLog");
    // The first call, with no buffer, gives the length; the extra byte leaves room for a
    // terminator, which the resize to the second call's result drops.
    std::string text(log(nullptr, 0) + 1, '\0');
    text.resize(log(text.data(), std::uint32_t(text.size())));
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> CallsOf(const std::string& name) {
    std::vector<std::string> calls;
    for (const std::string& line : CallLog())
        if (line.substr(0, line.find(' ')) == name) calls.push_back(line);
    return calls;
}

std::uint32_t Counter(const std::string& name) {
    return Control<std::uint32_t (*)(const char*)>("RGBXSimCounter")(name.c_str());
}

void ReadBackFormat(std::uint32_t format) { Control<void (*)(std::uint32_t)>("RGBXSimReadBackFormat")(format); }

bool DeliverHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    return Control<std::uint32_t (*)(std::int32_t, std::int32_t, std::uint16_t)>("RGBXSimDeliverHeader")(
               width, height, bitCount) != 0;
}

bool DeliverFrame() { return Control<std::uint32_t (*)()>("RGBXSimDeliverFrame")() != 0; }

CardScope::CardScope(const std::string& path) {
    setenv("VELKORA_CAPTURE_LIBRARY", path.c_str(), 1);
    std::error_code error;
    // With an error code, a file that is already absent does not throw.
    std::filesystem::remove("OverlaySettings.xml", error);
    rgbx::SetResolver({});
}

CardScope::~CardScope() {
    unsetenv("VELKORA_CAPTURE_LIBRARY");
    rgbx::SetResolver({});
    Script("");
}

}  // namespace cardtest
