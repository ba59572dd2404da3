/*
 * Sets up DCMTK's process-wide state: its log output, its data dictionary and its codec list. Each
 * of the three functions guards its work with its own once_flag, so threads arriving together wait
 * until the first has finished, and later calls fall through. The dictionary and codec functions
 * route the log first, so that whatever DCMTK reports during their own work already reaches the
 * program's log.
 */
#include "import/dicom/DicomToolkit.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/loglevel.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <mutex>

#include "foundation/logging/Log.h"

namespace {

// One row of the table below, turned into a DcmDictEntry by AddPrivateDictionaryEntries. The VR
// matters most for implicit VR files, which store none: (0019,100C) is read as IS only because its
// row says so.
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

// DCMTK's log lines, one program log line each, named by their level.
class ProgramLogAppender : public dcmtk::log4cplus::Appender {
public:
    // Has to run in this class: destructorImpl calls the virtual close(), and in the base
    // destructor this override would already be gone.
    ~ProgramLogAppender() override { destructorImpl(); }
    void close() override { closed = true; }

protected:
    void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
        const dcmtk::log4cplus::LogLevel level = event.getLogLevel();
        // Fatal lies above error and is named "error" too; what lies below is named "warning",
        // which fits because the root logger's level is set to warnings.
        const char* name = level >= dcmtk::log4cplus::ERROR_LOG_LEVEL ? "error" : "warning";
        Log(String("DCMTK ") + name + ": " + String(event.getMessage().c_str()));
    }
};

}  // namespace

void RouteDicomToolkitLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
        // The default appender goes first, or each line would also be printed to standard error.
        // The SharedAppenderPtr then owns the new appender, and the logger keeps it alive.
        root.removeAllAppenders();
        root.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new ProgramLogAppender()));
        root.setLogLevel(dcmtk::log4cplus::WARN_LOG_LEVEL);
    });
}

void AddPrivateDictionaryEntries() {
    RouteDicomToolkitLog();
    static std::once_flag once;
    std::call_once(once, [] {
        // The write lock is held across the whole table, so a thread looking up tags sees either
        // none of the entries or all of them. It must be released below, or every later lookup
        // would block. The dictionary takes ownership of each entry, and OFTrue makes the entry
        // copy its strings.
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
    RouteDicomToolkitLog();
    static std::once_flag once;
    std::call_once(once, [] {
        DJDecoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    });
}
