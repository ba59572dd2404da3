#pragma once
// The system-information report composed from gathered facts. One line per
// fact, label + value + line feed, in this order:
//   Version, Endianness, Debugger, OS, UUID, CPUID, CPU, Domain, Username,
//   Hostname, IP, Subnet, MAC, Volume, DateTime, Remote, Mouse, Touch
// then the remote client's lines (none outside a remote session). A value
// that could not be gathered is empty; its label and line feed stay.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/text/String.h"
#include "platform/report/SystemFacts.h"

namespace platform {

String FormatSystemReport(const SystemFacts& facts);

// The serial in unsigned decimal; empty without one.
String FormatVolumeSerial(const std::optional<std::uint64_t>& serial);

// "Remote Client" or "Local Client", " / ", "Remote Control" or "Local Control".
String FormatRemoteText(bool remoteSession, bool remoteControl);

// "Has Mouse" / "No Mouse", "Swapped Buttons" / "Regular Buttons",
// "Has Wheel" / "No Wheel", "Has Horiz Wheel" / "No Horiz Wheel", joined by
// " / ". A pointer is present when it has a button; its buttons are swapped
// when the first physical button acts as the third; it has a wheel when a
// button scrolls up or down (logical 4, 5) and a horizontal one when a
// button scrolls sideways (logical 6, 7).
String FormatMouseText(const std::vector<std::uint8_t>& buttonMapping);

}  // namespace platform
