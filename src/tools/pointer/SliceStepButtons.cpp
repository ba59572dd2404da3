/*
 * Connects two buttons to the body area's next and previous scan-slice moves, building both slots
 * with one lambda that takes the member function to call.
 */
#include "tools/pointer/SliceStepButtons.h"

#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gui/widgets/Button.h"

void WireSliceStepButtons(Button& up, Button& down, std::vector<boost::signals2::scoped_connection>& connections) {
    if (!up.click.empty()) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !synk->GetBodyArea()) return;
    // Held weakly, so the connected slots do not keep the controller alive; a click locks it just
    // for its own step.
    const std::weak_ptr<DataSynk> controller = synk;
    const auto step = [controller](void (BodyArea::*move)()) {
        return [controller, move](std::shared_ptr<Button>) {
            if (const std::shared_ptr<DataSynk> s = controller.lock())
                if (const std::shared_ptr<BodyArea> area = s->GetBodyArea()) ((*area).*move)();
        };
    };
    connections.emplace_back(down.click.connect(step(&BodyArea::PreviousScanSlice)));
    // Last: its slot is what tells the wiring is done.
    connections.emplace_back(up.click.connect(step(&BodyArea::NextScanSlice)));
}
