#pragma once
// How the document makes the forms of its start-up table without knowing
// their classes: each form's owner registers, under the form's row name
// ("LightingForm", "WindowForm", "FilterName", ...), a maker that builds
// the form from the row's name and rectangle (GUI units) and fills the
// owner's own slot or hook. A row without a maker is skipped. The optional
// parts are what the document wires for that row: the presentation form's
// F1-F12 handler, a listener of dropped files, and the overlay import's
// loading of one picture, which the document runs with a drop's first file.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "gui/keys/HotkeyManager.h"

class Control;
class DataSynk;

struct FormRowHooks {
    std::function<std::shared_ptr<Control>(const String& name, int top, int left, int width, int height)> make;
    HotkeyManager::Handler hotkey;
    std::function<void(const std::vector<String>&)> filesDropped;
    std::function<void(const String& path)> importFile = {};
};

// Main thread, before the agreement is answered. Replaces an earlier
// registration; empty hooks remove the row's maker.
void RegisterFormRow(const String& rowName, FormRowHooks hooks);
// Registers only when the row has no maker yet (the product's stand-ins
// give way to the forms' owners).
void RegisterFormRowUnlessPresent(const String& rowName, FormRowHooks hooks);
FormRowHooks FindFormRow(const String& rowName);

// The tools' connections to the scene controller's hover signals, made
// once the forms exist; empty until the tools set it.
void SetToolConnections(std::function<void(DataSynk&)> connect);
std::function<void(DataSynk&)> GetToolConnections();
