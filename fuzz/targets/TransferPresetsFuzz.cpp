// Transfer-function ".presets" files.
#include "foundation/text/String.h"
#include "support/FuzzSupport.h"
#include "volume/transfer/TransferFunction.h"
#include "volume/transfer/TransferFunctionFile.h"

// The loader takes a path, so the input goes through a scratch file. Its result is dropped:
// refusing a file is as good as loading it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.presets", fuzzsupport::Text(data, size));
    TransferFunction transferFunction;
    static_cast<void>(LoadTransferFunctionFile(String(path), transferFunction, -1024.0, 3071.0));
    return 0;
}
