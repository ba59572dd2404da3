#pragma once
// A tool form's "Up" and "Down", stepping the scan slices of the scene's
// body area.
#include <boost/signals2/connection.hpp>

#include <vector>

class Button;

// Wires the two buttons once the scene has a body area; the connections
// end with `connections`. Each click steps the body area current at that
// moment, and a click while the body area is gone does nothing. Returns at
// once when the buttons are wired already or no body area is there yet, so
// a form calls it every frame.
void WireSliceStepButtons(Button& up, Button& down, std::vector<boost::signals2::scoped_connection>& connections);
