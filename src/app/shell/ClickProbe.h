#pragma once
// A control that end-to-end tests click on in the running program, as a
// user clicks on a button: with the environment variable
// VELKORA_CLICK_PROBE set (to anything but nothing), start-up adds a grey
// control at kClickProbePlace to the document, which logs
// "Click probe: left click N" for each completed left click on it (the
// release that ends a drag is no click).

class HeadControl;

inline constexpr const char* kClickProbeVariable = "VELKORA_CLICK_PROBE";

// GUI units.
struct ClickProbePlace {
    int left, top, width, height;
};
inline constexpr ClickProbePlace kClickProbePlace{100, 100, 200, 100};

// Adds the probe to `document` when the variable asks for one. Main thread.
void AddClickProbeWhenAsked(HeadControl& document);
