/*
 * Tracks the stream at three nested levels, PDU, PDV item and command element, each with a header
 * buffer and a count of bytes left. Follow picks its state from those counts, so headers and
 * values may be split between calls at any byte. StartPdu, StartPdv and FollowCommand check a
 * declared length as soon as its header is complete, and EndPdv and EndCommand settle how the next
 * PDV is read. Refuse stores the first broken bound, which then fails every later call.
 */
#include "import/server/PduLengthGuard.h"

#include <algorithm>
#include <cstdio>

#include "foundation/codec/ByteOrder.h"

namespace {

constexpr std::uint8_t PDataTF = 0x04;
constexpr std::size_t PduHeaderSize = 6;
// Item length (4), presentation context (1), message control header (1).
constexpr std::size_t PdvHeaderSize = 6;
// A PDV item's length counts its context and control bytes but not its own four.
constexpr std::uint32_t PdvLengthTail = 2;
constexpr std::size_t ElementHeaderSize = 8;
constexpr std::uint8_t CommandFragment = 0x01;
constexpr std::uint8_t LastFragment = 0x02;
constexpr std::uint16_t NoDataSet = 0x0101;

String TagText(std::uint16_t group, std::uint16_t element) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04x,%04x)", group, element);
    return String(text);
}

String Number(std::uint32_t value) { return String(static_cast<long>(value)); }

}  // namespace

PduLengthGuard::PduLengthGuard(std::uint32_t maximumDataPdu) : maximumDataPdu_(maximumDataPdu) {}

bool PduLengthGuard::Follow(const std::uint8_t* bytes, std::size_t size) {
    if (!refusal_.empty()) return false;
    while (size > 0) {
        std::size_t step = 1;
        // Nothing left also holds after an empty PDU, so the next byte starts a new header.
        if (pduLeft_ == 0) {
            pduHeader_[pduHeaderFill_++] = *bytes;
            if (pduHeaderFill_ == PduHeaderSize && !StartPdu()) return false;
        } else if (pduType_ != PDataTF) {
            step = std::min<std::size_t>(size, pduLeft_);
            pduLeft_ -= std::uint32_t(step);
        } else if (pdvLeft_ == 0) {
            // Tested at the item's first header byte only: with six bytes left, the countdown
            // below cannot wrap, or reach zero before the header is complete.
            if (pdvHeaderFill_ == 0 && pduLeft_ < PdvHeaderSize)
                return Refuse("a PDV item header overruns its P-DATA-TF PDU");
            pdvHeader_[pdvHeaderFill_++] = *bytes;
            --pduLeft_;
            if (pdvHeaderFill_ == PdvHeaderSize && !StartPdv()) return false;
        } else {
            step = std::min<std::size_t>(size, pdvLeft_);
            if (pdvIsCommand_ && !FollowCommand(bytes, step)) return false;
            pdvLeft_ -= std::uint32_t(step);
            pduLeft_ -= std::uint32_t(step);
            if (pdvLeft_ == 0 && pdvIsLast_) EndPdv();
        }
        bytes += step;
        size -= step;
    }
    return true;
}

bool PduLengthGuard::StartPdu() {
    pduHeaderFill_ = 0;
    pduType_ = pduHeader_[0];
    const std::uint32_t length = BigEndian32(pduHeader_ + 2);
    if (pduType_ == PDataTF) {
        // With the default maximum of 131072, a length of 131078 still passes and 131079 is
        // refused.
        if (length > maximumDataPdu_ + PdvHeaderSize)
            return Refuse("a P-DATA-TF PDU of " + Number(length) + " bytes, beyond the maximum length of " +
                          Number(maximumDataPdu_));
    } else if (length > MaximumControlPdu) {
        return Refuse("a PDU of type " + Number(pduType_) + " of " + Number(length) + " bytes, beyond " +
                      Number(MaximumControlPdu));
    }
    pduLeft_ = length;
    pdvHeaderFill_ = 0;
    pdvLeft_ = 0;
    return true;
}

bool PduLengthGuard::StartPdv() {
    pdvHeaderFill_ = 0;
    const std::uint32_t length = BigEndian32(pdvHeader_);
    if (length < PdvLengthTail) return Refuse("a PDV item of " + Number(length) + " bytes");
    // The two bytes after the item length were counted in already.
    if (length - PdvLengthTail > pduLeft_)
        return Refuse("a PDV item of " + Number(length) + " bytes overruns its P-DATA-TF PDU");
    // Cannot wrap, since lengths under 2 were refused above. With 94 bytes left in the PDU, an
    // item length of 96 just fits and 97 is refused.
    pdvLeft_ = length - PdvLengthTail;
    // DCMTK reads whatever PDV comes while it awaits a command as one,
    // whatever its flag says.
    const bool commandFlag = (pdvHeader_[5] & CommandFragment) != 0;
    pdvIsCommand_ = commandFlag || !dataSetExpected_;
    if (commandFlag) dataSetExpected_ = false;
    pdvIsLast_ = (pdvHeader_[5] & LastFragment) != 0;
    // An empty last fragment gives Follow no body bytes to process, so its end is handled here.
    if (pdvIsLast_ && pdvLeft_ == 0) EndPdv();
    return true;
}

// A command set is Implicit VR Little Endian: a tag, a 32-bit length, the
// value.
bool PduLengthGuard::FollowCommand(const std::uint8_t* bytes, std::size_t size) {
    // The count runs over all fragments of a command and never passes the bound, so this
    // subtraction cannot wrap.
    if (size > MaximumCommandSet - commandBytes_)
        return Refuse("a command set beyond its bound of " + Number(MaximumCommandSet) + " bytes");
    commandBytes_ += std::uint32_t(size);
    while (size > 0) {
        if (valueLeft_ > 0) {
            std::size_t step = std::min<std::size_t>(size, valueLeft_);
            if (readingDataSetType_) {
                step = 1;
                // Low byte first, one byte per pass, so the value may straddle two fragments: 02
                // 01 gives 0x0102.
                dataSetType_ |= std::uint16_t(*bytes << (valueLeft_ == 2 ? 0 : 8));
            }
            valueLeft_ -= std::uint32_t(step);
            if (valueLeft_ == 0) readingDataSetType_ = false;
            bytes += step;
            size -= step;
            continue;
        }
        elementHeader_[elementHeaderFill_++] = *bytes++;
        --size;
        if (elementHeaderFill_ < ElementHeaderSize) continue;
        elementHeaderFill_ = 0;
        const std::uint32_t length = LittleEndian32(elementHeader_ + 4);
        // The value must fit in what is left of the command set's bound
        // after the bytes already seen.
        const std::uint32_t room = MaximumCommandSet - (commandBytes_ - std::uint32_t(size));
        // commandBytes_ already includes this whole chunk, so the unread part is taken off: 8
        // bytes into a first chunk of 100, room is 65536 - (100 - 92) = 65528.
        if (length > room)
            return Refuse("command element " +
                          TagText(LittleEndian16(elementHeader_), LittleEndian16(elementHeader_ + 2)) +
                          " of " + Number(length) + " bytes, beyond the command set's bound of " +
                          Number(MaximumCommandSet));
        valueLeft_ = length;
        readingDataSetType_ = LittleEndian16(elementHeader_) == 0 && LittleEndian16(elementHeader_ + 2) == 0x0800 &&
                              length == 2;
        if (readingDataSetType_) {
            dataSetType_ = 0;
            sawDataSetType_ = true;
        }
    }
    return true;
}

void PduLengthGuard::EndPdv() {
    if (pdvIsCommand_)
        EndCommand();
    else
        dataSetExpected_ = false;
}

// Also drops a half-read element, so that its remainder is not taken from the next command. A
// command without a two-byte Data Set Type announces no data set.
void PduLengthGuard::EndCommand() {
    commandBytes_ = 0;
    elementHeaderFill_ = 0;
    valueLeft_ = 0;
    readingDataSetType_ = false;
    // Command Data Set Type: 0101H says no data set follows.
    dataSetExpected_ = sawDataSetType_ && dataSetType_ != NoDataSet;
    sawDataSetType_ = false;
}

// The reason must not be empty, because Follow recognises a refused stream by its text.
bool PduLengthGuard::Refuse(const String& reason) {
    refusal_ = reason;
    return false;
}
