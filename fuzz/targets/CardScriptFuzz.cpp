// The stand-in capture card's script: whatever the text, the card it
// describes keeps within the bounds the card relies on.
#include <cstddef>
#include <cstdint>

#include "CardScript.h"
#include "support/FuzzSupport.h"

// Parses the input once, then checks the script field by field; the first bound that fails aborts
// through Broken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rgbxcard::ScriptReading reading = rgbxcard::ReadCardScript(fuzzsupport::Text(data, size));
    const rgbxcard::CardScript& script = reading.script;
    if (script.inputs > rgbxcard::MaxInputs) fuzzsupport::Broken("at most 16 inputs");
    // The list keeps its full length however few inputs the script declares, so an index below
    // MaxInputs stays valid.
    if (script.signalTypes.size() != rgbxcard::MaxInputs) fuzzsupport::Broken("one signal type per input");
    if (script.width == 0 || script.width > rgbxcard::MaxSide || script.height == 0 ||
        script.height > rgbxcard::MaxSide)
        fuzzsupport::Broken("the size lies in 1 to 8192");
    // Equal limits pass, and the current size is not compared with them here.
    if (script.widthMin > script.widthMax || script.heightMin > script.heightMax)
        fuzzsupport::Broken("the limits are ordered");
    if (script.rate == 0 || script.rate > rgbxcard::MaxRate) fuzzsupport::Broken("the rate lies in 1 to 240");
    if (script.failures.size() > rgbxcard::MaxFailures || script.events.size() > rgbxcard::MaxEvents)
        fuzzsupport::Broken("failures and events are bounded");
    // A resize replaces the size mid-run, so both its values must meet the same range as the
    // starting size: 0 by 600 aborts. Other kinds of event pass unchecked.
    for (const rgbxcard::TimedEvent& event : script.events)
        if (event.kind == rgbxcard::TimedEvent::Kind::Resize &&
            (event.first == 0 || event.first > rgbxcard::MaxSide || event.second == 0 ||
             event.second > rgbxcard::MaxSide))
            fuzzsupport::Broken("a resize lies in 1 to 8192");
    return 0;
}
