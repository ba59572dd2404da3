#pragma once
// The toolkit's colour picker: one shared form that edits a caller's Color
// variable live while the user picks from the wheel, the brightness slider
// or the palette of eighteen named colours. "Save" hides the form, writes
// the variable once more and calls the callbacks connected since the last
// Open with the chosen colour; the close box writes the previous colour
// back and calls nothing.
//
// One binding at a time: an Open while an earlier one is still neither
// saved nor closed cancels that one first (its variable gets its previous
// colour back, its callbacks are dropped), so a variable is never left with
// a half-made pick and a Save never recolours a target the user left.
//
// Threads: Open, the picks, Save and Cancel run on the mouse input thread
// (Open also on the thread that makes a test's calls while that thread is
// stopped); drawing runs on the main thread. The bound variable is read and
// written whole, byte by byte (ColorVariable.h), without a lock.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "gui/frames/Form.h"

class Button;
class ColorExample;
class ColorKey;
class Label;
class Slider;

class ColorForm : public Form {
public:
    using ChangeSignal = boost::signals2::signal<void(Color)>;

    // Hidden, with a close box, laid out around its controls.
    ColorForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ColorForm() override;

    // Binds the variable (or, with none, binds nothing and shows black as
    // the old colour), shows its colour on the wheel and the sliders,
    // connects the callback for the next Save, keeps the form inside the
    // GUI and shows it.
    void Open(Color* variable, std::function<void(Color)> onSaved);
    // Shows the colour as the new one with its channels and writes it into
    // the bound variable. Fires nothing.
    void SetExample(const Color& colour);

    // The form's parts, for those who place or inspect them.
    std::shared_ptr<Label> descriptionLabel;
    std::shared_ptr<ColorKey> wheel;
    std::shared_ptr<ColorExample> oldSwatch;
    std::shared_ptr<ColorExample> exampleSwatch;
    std::shared_ptr<Label> brightnessLabel;
    std::shared_ptr<Slider> brightnessSlider;
    std::shared_ptr<Label> opacityLabel;
    std::shared_ptr<Slider> opacitySlider;
    std::shared_ptr<Label> redLabel;
    std::shared_ptr<Label> greenLabel;
    std::shared_ptr<Label> blueLabel;
    std::vector<std::shared_ptr<ColorExample>> palette;
    std::shared_ptr<Button> saveButton;

    Color* GetVariable() const { return variable_; }
    ChangeSignal changed;

private:
    void MakeControls();
    void Connect();
    void LayOut();
    void Save();
    void Cancel();
    // The close box's work without taking bindingLock_.
    void CancelHeld();
    void KeepInsideGui();

    // Serialises Open, Save and Cancel; never held while callbacks run.
    std::mutex bindingLock_;
    // Set by Open, cleared by Save and Cancel.
    bool bindingActive_ = false;
    std::atomic<Color*> variable_{nullptr};
    // The callbacks connected since the last Open.
    std::vector<boost::signals2::scoped_connection> connections_;
    // The form's own parts wired to it; they end with the form.
    std::vector<boost::signals2::scoped_connection> partConnections_;
};

// The program's colour form, made with the GUI's standard forms once
// InstallColorForm has run; empty before.
extern std::shared_ptr<ColorForm> TheColorForm;

// Lets the root make the colour form among its standard forms and lets
// every ColorSelector open it. Called once at start-up, before the root's
// Initialize.
void InstallColorForm();
