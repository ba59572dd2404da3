// Strings in their stream form, one after another as documents store them.
#include <sstream>
#include <string>

#include "foundation/text/String.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(fuzzsupport::Text(data, size)), std::ios::binary);
    for (int i = 0; i < 64; ++i) {
        // A new String with a known text each round, so a failed read that touched it shows up.
        String text("unchanged");
        text.ReadFromStream(in);
        // This tests the fail and bad bits only, so reaching the end of the input does not by
        // itself count as a failed read.
        if (!in) {
            if (text != "unchanged") fuzzsupport::Broken("a failed read leaves the String unchanged");
            break;
        }
        std::ostringstream out(std::ios::binary);
        text.WriteToStream(out);
        std::istringstream back(out.str(), std::ios::binary);
        String again;
        again.ReadFromStream(back);
        if (!back || again != text) fuzzsupport::Broken("a String read back from its stream form is the same");
    }
    return 0;
}
