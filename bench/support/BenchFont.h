#pragma once
// The GUI's default font for benchmarks that make controls: labels measure
// their text with it and forms size themselves by its line height, and its
// atlas needs the benchmark window's context. Made on first use; exits when
// the font cannot be loaded.
#include <cstdlib>
#include <memory>

#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "support/BenchWindow.h"

inline void NeedBenchFont(const char* windowTitle) {
    static bool ready = false;
    if (ready) return;
    ready = true;
    NeedBenchWindow(windowTitle, 256, 256);
    auto font = std::make_shared<Font>();
    if (!font->Load("Liberation Sans", 14, 8, 2)) std::exit(1);
    DefaultFont = font;
}
