#pragma once
// The toolkit's text control: one line, or several lines wrapped to its
// width, drawn left-aligned, centred or right-aligned; lit in the highlight
// colour under the mouse; a left click fires `click`. Menu entries, list
// rows, links and tree rows derive from it and override the drawing and
// mouse handling, never SetText or DrawText.
//
// Threads: SetText may run on any thread; it and DrawText hold the text
// lock, so drawing never meets a half-built line list. Handlers and the
// click signal run on the mouse input thread. Margins, the elide flag, the
// colour and the alignment are atomics others set directly; the font is
// set before the label is shown.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/signals2/signal.hpp>

#include "gui/controls/Control.h"
#include "gui/fonts/Font.h"

class Label : public Control {
public:
    using ClickSignal = boost::signals2::signal<void(std::shared_ptr<Label>)>;

    static constexpr std::int32_t AlignLeft = 0;
    static constexpr std::int32_t AlignCentre = 1;
    static constexpr std::int32_t AlignRight = 2;

    // The height is DefaultFont's line height until SetText lays the text
    // out; the first label also makes the program's TextToSpeech.
    Label(String name, int topValue, int leftValue, int widthValue, String text, std::int32_t alignmentValue);
    ~Label() override;

    // Moves; resizes only a label still 0 x 0 and only to a positive size;
    // then wraps the text again.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    virtual void DrawText(Color colour);
    // Stores and lays out the text; returns the preferred width (0 for a
    // label of width 0).
    virtual std::int32_t SetText(String value);

    // The "Read This" entry's action: speaks a copy of the text as it is
    // when the action runs, while the label still exists.
    std::function<void()> ReadThisAction();
    // A copy of the wrapped lines (empty when drawn as one line).
    std::vector<String> GetLines();
    std::int32_t GetPreferredWidth() const { return preferredWidth; }

    ClickSignal click;
    // The click being signalled, its modifiers among it; read it from a
    // click handler (mouse input thread, as the signal).
    const MouseEventArgs& ClickEvent() const { return clickEvent_; }
    std::atomic<bool> elide{false};
    std::atomic<Color> textColor{Color(255, 255, 255, 255)};
    std::atomic<std::int32_t> leftMargin{4};
    std::atomic<std::int32_t> rightMargin{4};
    std::atomic<std::int32_t> topMargin{2};
    std::atomic<std::int32_t> bottomMargin{2};
    std::atomic<std::int32_t> preferredWidth{0};
    std::shared_ptr<Font> font;
    std::atomic<std::int32_t> alignment{AlignLeft};

private:
    MouseEventArgs clickEvent_;
    std::mutex textLock_;
    // The text the lines view into; changes only with them.
    String laidOut_;
    Font::Lines lines_;
};
