#include "import/server/ReceivedDataSet.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "foundation/codec/CompressedBuffer.h"
#include "import/dicom/DicomText.h"
#include "import/dicom/SequenceNesting.h"

namespace {

// The longest a UID may be; longer values stay on disk while the data set
// is read, and a UID among them is refused.
constexpr Uint32 UidReadLength = 64;
constexpr std::size_t InflateChunk = 65536;

// Removes the scratch file of an inflated data set when the read ends.
struct ScratchFile {
    std::string path;
    ~ScratchFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

// Parses a data set from `stream` (file offsets, so values longer than the
// read length stay on disk and are measured against the file's size).
OFCondition ReadDataSet(DcmDataset& dataset, DcmInputStream& stream, E_TransferSyntax syntax) {
    dataset.transferInit();
    const OFCondition condition = dataset.read(stream, syntax, EGL_noChange, UidReadLength);
    dataset.transferEnd();
    return condition;
}

// Inflates the deflated data set after `offset` in the file at `path` into
// `target`; at most MaxDeflateRatio bytes for each byte there is.
bool Inflate(const std::string& path, offile_off_t offset, const std::string& target, String& reason) {
    std::ifstream measure(path, std::ios::binary | std::ios::ate);
    const std::uint64_t compressed = measure ? std::uint64_t(measure.tellg()) - std::uint64_t(offset) : 0;
    DcmInputFileStream stream(path.c_str(), offset);
    if (stream.status().good()) stream.installCompressionFilter(ESC_zlib);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (stream.status().bad() || !out) {
        reason = "its deflated data set cannot be inflated";
        return false;
    }
    std::vector<char> buffer(InflateChunk);
    std::uint64_t inflated = 0;
    while (!stream.eos() && stream.status().good()) {
        const offile_off_t got = stream.read(buffer.data(), offile_off_t(buffer.size()));
        if (got <= 0) break;
        inflated += std::uint64_t(got);
        if (!InflatedSizePossible(compressed, inflated)) {
            reason = "its deflated data set inflates beyond " + String(static_cast<unsigned long long>(MaxDeflateRatio)) +
                     " times its size";
            return false;
        }
        out.write(buffer.data(), std::streamsize(got));
    }
    out.close();
    if (stream.status().bad() || !out) {
        reason = "its deflated data set cannot be inflated";
        return false;
    }
    return true;
}

// Whether the data set from `offset` in the file at `path` nests its
// sequences no deeper than the parser can follow.
bool NestingWithin(const std::string& path, offile_off_t offset, DataSetEncoding encoding, String& reason) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    if (SequenceNestingWithin(in, encoding)) return true;
    reason = "its sequences nest more than " + String(MaximumSequenceNesting) + " deep";
    return false;
}

// The UID `key` of `dataset`: empty when absent; false when it was left on
// disk, being longer than a UID may be.
bool UidText(DcmDataset& dataset, const DcmTagKey& key, const char* name, String& text, String& reason) {
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(key, element).bad() || !element) return true;
    if (!element->valueLoaded()) {
        reason = "its " + String(name) + " is longer than a UID may be";
        return false;
    }
    OFString value;
    element->getOFStringArray(value);
    // The whole value: a NUL inside must not hide what follows it.
    std::string trimmed(value.c_str(), value.length());
    // Tolerates the space padding some senders leave, as DCMTK's own lookup does.
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\0')) trimmed.pop_back();
    text = String(trimmed);
    return true;
}

}  // namespace

std::optional<ReceivedIdentifiers> ReadReceivedIdentifiers(const std::string& nativePath, String& reason) {
    DcmInputFileStream stream(nativePath.c_str());
    if (stream.status().bad()) {
        reason = "its file cannot be opened";
        return std::nullopt;
    }
    DcmMetaInfo meta;
    meta.transferInit();
    OFCondition condition = meta.read(stream, EXS_Unknown, EGL_noChange, UidReadLength);
    meta.transferEnd();
    OFString syntaxUid;
    if (condition.good()) meta.findAndGetOFString(DCM_TransferSyntaxUID, syntaxUid);
    const DcmXfer syntax(syntaxUid.c_str());
    if (condition.bad() || syntax.getXfer() == EXS_Unknown) {
        reason = "its meta header cannot be read";
        return std::nullopt;
    }

    DcmDataset dataset;
    ScratchFile inflated;
    if (syntax.getStreamCompression() == ESC_zlib) {
        inflated.path = nativePath + ".inflated";
        if (!Inflate(nativePath, stream.tell(), inflated.path, reason) ||
            !NestingWithin(inflated.path, 0, DataSetEncoding{}, reason))
            return std::nullopt;
        DcmInputFileStream plain(inflated.path.c_str());
        condition = plain.status().bad() ? plain.status() : ReadDataSet(dataset, plain, EXS_LittleEndianExplicit);
    } else {
        if (!NestingWithin(nativePath, stream.tell(), {bool(syntax.isExplicitVR()), bool(syntax.isBigEndian())},
                           reason))
            return std::nullopt;
        condition = ReadDataSet(dataset, stream, syntax.getXfer());
    }
    if (condition.bad()) {
        reason = "its data set cannot be read: " + String(condition.text());
        return std::nullopt;
    }

    ReceivedIdentifiers identifiers;
    if (!UidText(dataset, DCM_SOPClassUID, "SOP Class UID", identifiers.sopClass, reason) ||
        !UidText(dataset, DCM_SOPInstanceUID, "SOP Instance UID", identifiers.sopInstance, reason) ||
        !UidText(dataset, DCM_StudyInstanceUID, "Study Instance UID", identifiers.study, reason) ||
        !UidText(dataset, DCM_SeriesInstanceUID, "Series Instance UID", identifiers.series, reason))
        return std::nullopt;
    if (identifiers.sopClass.empty() || identifiers.sopInstance.empty()) {
        reason = "it has no SOP Class UID or SOP Instance UID";
        return std::nullopt;
    }
    return identifiers;
}

const char* NonUidInstanceUid(const ReceivedIdentifiers& identifiers) {
    if (!HasOnlyUidCharacters(identifiers.sopInstance)) return "SOP Instance UID";
    if (!HasOnlyUidCharacters(identifiers.study)) return "Study Instance UID";
    if (!HasOnlyUidCharacters(identifiers.series)) return "Series Instance UID";
    return nullptr;
}
