#pragma once
// Follows a peer's byte stream PDU by PDU, before DCMTK reads it, and
// refuses the first length the peer declares beyond what the server takes.
// DCMTK sizes its buffers by declared lengths before the bytes arrive: a PDU
// by its header, a command set's element by its element header, so a few
// bytes claiming gigabytes would make it allocate them.
//
// Bounds: a P-DATA-TF PDU is at most the maximum length the server
// announced in its association acceptance (a few bytes more are taken from
// peers that count the PDV item header outside it); any other PDU at most
// MaximumControlPdu; a command set, over all its fragments, at most
// MaximumCommandSet, each element's declared value within what is left of
// it; a PDV item lies inside its PDU and holds at least its two header
// bytes. Data sets are not looked into; but a PDV that comes while no data
// set is announced is read by DCMTK as a command, whatever its flag says,
// and is checked as one.
#include <cstddef>
#include <cstdint>

#include "foundation/text/String.h"

class PduLengthGuard {
public:
    // The maximum P-DATA-TF length the server announces (DCMTK's largest).
    static constexpr std::uint32_t MaximumReceivePdu = 131072;
    static constexpr std::uint32_t MaximumControlPdu = 1024 * 1024;
    static constexpr std::uint32_t MaximumCommandSet = 65536;

    explicit PduLengthGuard(std::uint32_t maximumDataPdu = MaximumReceivePdu);

    // Follows the next `size` bytes of the stream; false at the first bound
    // they break, and for every call after.
    bool Follow(const std::uint8_t* bytes, std::size_t size);
    // Why the stream was refused; empty while it is not.
    const String& Refusal() const { return refusal_; }

private:
    bool StartPdu();
    bool StartPdv();
    bool FollowCommand(const std::uint8_t* bytes, std::size_t size);
    // A last fragment ends its command or data set.
    void EndPdv();
    // A command's last fragment ends it: the next command starts afresh.
    void EndCommand();
    bool Refuse(const String& reason);

    std::uint32_t maximumDataPdu_;
    String refusal_;

    std::uint8_t pduHeader_[6] = {};
    std::size_t pduHeaderFill_ = 0;
    std::uint8_t pduType_ = 0;
    std::uint32_t pduLeft_ = 0;

    std::uint8_t pdvHeader_[6] = {};
    std::size_t pdvHeaderFill_ = 0;
    std::uint32_t pdvLeft_ = 0;
    bool pdvIsCommand_ = false;
    bool pdvIsLast_ = false;

    std::uint8_t elementHeader_[8] = {};
    std::size_t elementHeaderFill_ = 0;
    std::uint32_t valueLeft_ = 0;
    std::uint32_t commandBytes_ = 0;

    // Whether the last command announced a data set (its Command Data Set
    // Type) that has not ended yet: until then data PDVs are its, after it
    // any PDV is read as the next command.
    bool dataSetExpected_ = false;
    bool readingDataSetType_ = false;
    bool sawDataSetType_ = false;
    std::uint16_t dataSetType_ = 0;
};
