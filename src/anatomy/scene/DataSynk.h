#pragma once
// The scene controller: the root's background control, which receives the
// mouse events no form took and routes them into the current body area's
// views, and whose update and draw run the body area's. It holds the
// current body area (none before one is loaded) and emits the two hover
// signals the tools listen to with the picked scene point.
//
// This is the controller's first shape: the body area itself is made by
// the maker set with SetBodyAreaMaker (MakeBodyAreaForLoad in BodyArea.h
// makes one and sets it up from its definition); without a maker or before
// a load there is no body area. The mouse routing and the
// structure operations come with the scene model's body area.
//
// Threads: made on the main thread after the agreement; the mouse handlers
// run on the mouse input thread and the update and draw on the main
// thread, so the body area sits in a slot.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/controls/Control.h"
#include "gui/root/ControlSlot.h"

class BodyArea;
class Element;

class DataSynk : public Control {
public:
    // The scene point the hover signals carry: x, y, z, w.
    using ScenePoint = std::array<double, 4>;
    using HoverSignal = boost::signals2::signal<void(MouseEventArgs&, const ScenePoint&)>;
    // Makes body area `number` for a load; empty when it cannot be made.
    using BodyAreaMaker =
        std::function<std::shared_ptr<BodyArea>(std::int32_t number, std::int32_t globalRiskUid, std::int32_t orientation)>;

    // Zero-sized, named "DataSynk".
    DataSynk();
    ~DataSynk() override;

    // The current body area; empty before a load.
    std::shared_ptr<BodyArea> GetBodyArea() const;
    // The number of the current body area; 0 for none.
    std::int32_t GetBodyAreaNumber() const { return bodyAreaNumber_; }

    // Switches to body area `number`: the new body area comes from the
    // maker (none without one).
    void LoadBodyArea(std::int32_t number, std::int32_t globalRiskUid, std::int32_t dataOrientation);
    // Nothing when `number` is current already; otherwise leaves the current
    // body area and, for a number above 0, loads that one.
    void ChangeBodyArea(std::int32_t number);
    // Tells the user the volume of the structure's working mesh in cubic
    // centimetres through the message box ("Volume Calculations"); without a
    // box the log keeps the message. A null structure does nothing.
    static void ShowElementVolume(const Element* element);

    // Each a hover of the body area's views, emitted one after the other
    // with the same event and point.
    HoverSignal HoverSignal1;
    HoverSignal HoverSignal2;

    // How loads make their body area; the scene model sets it at start-up.
    static void SetBodyAreaMaker(BodyAreaMaker maker);

private:
    SharedSlot<BodyArea> bodyArea_;
    std::atomic<std::int32_t> bodyAreaNumber_{0};
};

// The process-wide controller: empty until the agreement is accepted.
extern SharedSlot<DataSynk> TheDataSynk;
