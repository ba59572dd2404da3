#pragma once
// Counts every emission of the element signals while it lives, so a test can
// state which signals a step raised and how often.
#include <boost/signals2/connection.hpp>

#include <ostream>
#include <vector>

#include "volume/elements/ElementSignals.h"

namespace elementtest {

struct SignalCounts {
    int visibility = 0;
    int highlight = 0;
    int selection = 0;
    int hover = 0;
    int pressed = 0;
    int released = 0;

    bool operator==(const SignalCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SignalCounts& c) {
    return out << "{visibility " << c.visibility << ", highlight " << c.highlight << ", selection " << c.selection
               << ", hover " << c.hover << ", pressed " << c.pressed << ", released " << c.released << "}";
}

class SignalCounter {
public:
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;
    SignalCounter() {
        auto mouse = [this](int SignalCounts::*which) {
            return [this, which](MouseEventArgs&, Element* element) {
                ++(counts.*which);
                mouseElements.push_back(element);
            };
        };
        connections.emplace_back(ElementVisibilityChanged().connect([this] { ++counts.visibility; }));
        connections.emplace_back(ElementHighlightChanged().connect([this] { ++counts.highlight; }));
        connections.emplace_back(ElementSelectionChanged().connect([this] { ++counts.selection; }));
        connections.emplace_back(ElementHover().connect(mouse(&SignalCounts::hover)));
        connections.emplace_back(ElementPressed().connect(mouse(&SignalCounts::pressed)));
        connections.emplace_back(ElementReleased().connect(mouse(&SignalCounts::released)));
    }

    // What was counted since the last Take, and a fresh count.
    SignalCounts Take() {
        SignalCounts taken = counts;
        counts = SignalCounts{};
        return taken;
    }

    // Elements the mouse signals carried, in order.
    std::vector<Element*> mouseElements;

private:
    SignalCounts counts;
    std::vector<boost::signals2::scoped_connection> connections;
};

}  // namespace elementtest
