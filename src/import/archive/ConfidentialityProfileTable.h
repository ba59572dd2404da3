#pragma once
// The attributes of the Basic Application Level Confidentiality Profile
// (DICOM PS3.15, Table E.1-1) with the profile's action for each, as the
// table writes it ("X", "Z", "D", "U", "Z/D", "X/Z", "X/D", "X/Z/D",
// "X/Z/U*"), and the one choice the archive makes among the actions a
// compound code allows. Without any of the profile's options: nothing the
// options would retain (dates, descriptions, device and institution
// identity, patient characteristics, UIDs, private attributes) is kept.
#include <cstddef>
#include <cstdint>
#include <optional>

// What the archive does with an attribute the table lists.
enum class ProfileAction {
    Remove,       // X, and X/Z, X/D, X/Z/D: removal is always allowed there
    Empty,        // Z, and Z/D: a zero-length value
    Dummy,        // D: a value of the attribute's kind that identifies no one
    NewUid,       // U: the archive's new UID for the original one
    CleanInside,  // X/Z/U*: a reference sequence kept, its UIDs replaced
};

constexpr std::uint32_t ProfileTag(std::uint16_t group, std::uint16_t element) {
    return std::uint32_t(group) << 16 | element;
}

// The action a code of the table asks for; empty for a code the table does
// not use.
std::optional<ProfileAction> ProfileActionOfCode(const char* code);

// The action for the attribute (group << 16 | element), at any depth of the
// data set; empty when the table does not list it. The groups the table
// names by pattern count too: curves (50xx,xxxx), overlay data (60xx,3000)
// and comments (60xx,4000), and the retired interpretation group (4008,xxxx).
std::optional<ProfileAction> ProfileActionFor(std::uint32_t tag);

// How many attributes the table lists one by one.
std::size_t ProfileTableSize();
