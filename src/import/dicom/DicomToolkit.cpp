#include "import/dicom/DicomToolkit.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <mutex>

namespace {

struct PrivateEntry {
    Uint16 group;
    Uint16 element;
    DcmEVR vr;
    const char* name;
};

// Tags some makers store their diffusion attributes under (and Siemens its
// shadow header), often without a private creator; the names are shown
// wherever DCMTK prints or writes these elements.
constexpr PrivateEntry PrivateEntries[] = {
    {0x0018, 0x9087, EVR_FD, "Diffusion b-value"},
    {0x0018, 0x9089, EVR_FD, "Diffusion Gradient Orientation"},
    {0x0043, 0x1039, EVR_FL, "Diffusion b-value"},
    {0x0019, 0x10BB, EVR_DS, "Diffusion Gradient Orientation X"},
    {0x0019, 0x10BC, EVR_DS, "Diffusion Gradient Orientation Y"},
    {0x0019, 0x10BD, EVR_DS, "Diffusion Gradient Orientation Z"},
    {0x0019, 0x10D9, EVR_DS, "Diffusion Gradient Direction"},
    {0x0019, 0x100C, EVR_IS, "Diffusion b-value"},
    {0x0019, 0x100E, EVR_FD, "Diffusion Gradient Orientation"},
    {0x0029, 0x1010, EVR_DS, "Seimens Shadow Info"},
    {0x2001, 0x1003, EVR_FL, "Diffusion b-value"},
    {0x2001, 0x1004, EVR_DS, "Diffusion Gradient Orientation"},
    {0x2005, 0x10B0, EVR_FL, "Diffusion Gradient Orientation X"},
    {0x2005, 0x10B1, EVR_FL, "Diffusion Gradient Orientation Y"},
    {0x2005, 0x10B2, EVR_FL, "Diffusion Gradient Orientation Z"},
};

}  // namespace

void AddPrivateDictionaryEntries() {
    static std::once_flag once;
    std::call_once(once, [] {
        DcmDataDictionary& dictionary = dcmDataDict.wrlock();
        for (const PrivateEntry& entry : PrivateEntries) {
            // No private creator: the entries must match files that carry none.
            dictionary.addEntry(new DcmDictEntry(entry.group, entry.element, DcmVR(entry.vr), entry.name, 1, 1,
                                                 "private", OFTrue, nullptr));
        }
        dcmDataDict.wrunlock();
    });
}

void RegisterDicomDecoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        DJDecoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    });
}
