#include "import/archive/ConfidentialityProfile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

// Attributes the profile removes (action X, and X/Z, X/D, X/Z/D where the
// profile lets removal stand), by group and element. Person names, dates,
// times, AE titles and UIDs follow their value representation's rule
// below, and whole groups (curves, overlays' data and comments, the
// interpretation group) are handled apart.
constexpr std::uint32_t Tag(std::uint16_t group, std::uint16_t element) {
    return std::uint32_t(group) << 16 | element;
}

const std::set<std::uint32_t>& RemovedAttributes() {
    static const std::set<std::uint32_t> tags = {
        Tag(0x0008, 0x0014),  // Instance Creator UID
        Tag(0x0008, 0x0080),  // Institution Name
        Tag(0x0008, 0x0081),  // Institution Address
        Tag(0x0008, 0x0082),  // Institution Code Sequence
        Tag(0x0008, 0x0092),  // Referring Physician's Address
        Tag(0x0008, 0x0094),  // Referring Physician's Telephone Numbers
        Tag(0x0008, 0x0096),  // Referring Physician Identification Sequence
        Tag(0x0008, 0x009D),  // Consulting Physician Identification Sequence
        Tag(0x0008, 0x0201),  // Timezone Offset From UTC
        Tag(0x0008, 0x1010),  // Station Name
        Tag(0x0008, 0x1030),  // Study Description
        Tag(0x0008, 0x103E),  // Series Description
        Tag(0x0008, 0x1040),  // Institutional Department Name
        Tag(0x0008, 0x1041),  // Institutional Department Type Code Sequence
        Tag(0x0008, 0x1049),  // Physician(s) of Record Identification Sequence
        Tag(0x0008, 0x1052),  // Performing Physician Identification Sequence
        Tag(0x0008, 0x1062),  // Physician(s) Reading Study Identification Sequence
        Tag(0x0008, 0x1072),  // Operator Identification Sequence
        Tag(0x0008, 0x1080),  // Admitting Diagnoses Description
        Tag(0x0008, 0x1084),  // Admitting Diagnoses Code Sequence
        Tag(0x0008, 0x1110),  // Referenced Study Sequence
        Tag(0x0008, 0x1111),  // Referenced Performed Procedure Step Sequence
        Tag(0x0008, 0x1120),  // Referenced Patient Sequence
        Tag(0x0008, 0x2111),  // Derivation Description
        Tag(0x0008, 0x4000),  // Identifying Comments
        Tag(0x0010, 0x0021),  // Issuer of Patient ID
        Tag(0x0010, 0x0024),  // Issuer of Patient ID Qualifiers Sequence
        Tag(0x0010, 0x0032),  // Patient's Birth Time
        Tag(0x0010, 0x0050),  // Patient's Insurance Plan Code Sequence
        Tag(0x0010, 0x0101),  // Patient's Primary Language Code Sequence
        Tag(0x0010, 0x0102),  // Patient's Primary Language Modifier Code Sequence
        Tag(0x0010, 0x1000),  // Other Patient IDs
        Tag(0x0010, 0x1001),  // Other Patient Names
        Tag(0x0010, 0x1002),  // Other Patient IDs Sequence
        Tag(0x0010, 0x1005),  // Patient's Birth Name
        Tag(0x0010, 0x1010),  // Patient's Age
        Tag(0x0010, 0x1020),  // Patient's Size
        Tag(0x0010, 0x1030),  // Patient's Weight
        Tag(0x0010, 0x1040),  // Patient's Address
        Tag(0x0010, 0x1050),  // Insurance Plan Identification
        Tag(0x0010, 0x1060),  // Patient's Mother's Birth Name
        Tag(0x0010, 0x1080),  // Military Rank
        Tag(0x0010, 0x1081),  // Branch of Service
        Tag(0x0010, 0x1090),  // Medical Record Locator
        Tag(0x0010, 0x1100),  // Referenced Patient Photo Sequence
        Tag(0x0010, 0x2000),  // Medical Alerts
        Tag(0x0010, 0x2110),  // Allergies
        Tag(0x0010, 0x2150),  // Country of Residence
        Tag(0x0010, 0x2152),  // Region of Residence
        Tag(0x0010, 0x2154),  // Patient's Telephone Numbers
        Tag(0x0010, 0x2155),  // Patient's Telecom Information
        Tag(0x0010, 0x2160),  // Ethnic Group
        Tag(0x0010, 0x2180),  // Occupation
        Tag(0x0010, 0x21A0),  // Smoking Status
        Tag(0x0010, 0x21B0),  // Additional Patient History
        Tag(0x0010, 0x21C0),  // Pregnancy Status
        Tag(0x0010, 0x21D0),  // Last Menstrual Date
        Tag(0x0010, 0x21F0),  // Patient's Religious Preference
        Tag(0x0010, 0x2203),  // Patient's Sex Neutered
        Tag(0x0010, 0x2299),  // Responsible Organization
        Tag(0x0010, 0x4000),  // Patient Comments
        Tag(0x0018, 0x1000),  // Device Serial Number
        Tag(0x0018, 0x1004),  // Plate ID
        Tag(0x0018, 0x1005),  // Generator ID
        Tag(0x0018, 0x1007),  // Cassette ID
        Tag(0x0018, 0x1008),  // Gantry ID
        Tag(0x0018, 0x1030),  // Protocol Name
        Tag(0x0018, 0x1400),  // Acquisition Device Processing Description
        Tag(0x0018, 0x4000),  // Acquisition Comments
        Tag(0x0018, 0x700A),  // Detector ID
        Tag(0x0018, 0x9424),  // Acquisition Protocol Description
        Tag(0x0018, 0xA003),  // Contribution Description
        Tag(0x0020, 0x4000),  // Image Comments
        Tag(0x0020, 0x9158),  // Frame Comments
        Tag(0x0032, 0x0012),  // Study ID Issuer
        Tag(0x0032, 0x1020),  // Scheduled Study Location
        Tag(0x0032, 0x1021),  // Scheduled Study Location AE Title
        Tag(0x0032, 0x1030),  // Reason for Study
        Tag(0x0032, 0x1033),  // Requesting Service
        Tag(0x0032, 0x1060),  // Requested Procedure Description
        Tag(0x0032, 0x1070),  // Requested Contrast Agent
        Tag(0x0032, 0x4000),  // Study Comments
        Tag(0x0038, 0x0004),  // Referenced Patient Alias Sequence
        Tag(0x0038, 0x0010),  // Admission ID
        Tag(0x0038, 0x0011),  // Issuer of Admission ID
        Tag(0x0038, 0x0014),  // Issuer of Admission ID Sequence
        Tag(0x0038, 0x001E),  // Scheduled Patient Institution Residence
        Tag(0x0038, 0x0020),  // Admitting Date
        Tag(0x0038, 0x0021),  // Admitting Time
        Tag(0x0038, 0x0040),  // Discharge Diagnosis Description
        Tag(0x0038, 0x0050),  // Special Needs
        Tag(0x0038, 0x0060),  // Service Episode ID
        Tag(0x0038, 0x0061),  // Issuer of Service Episode ID
        Tag(0x0038, 0x0062),  // Service Episode Description
        Tag(0x0038, 0x0064),  // Issuer of Service Episode ID Sequence
        Tag(0x0038, 0x0300),  // Current Patient Location
        Tag(0x0038, 0x0400),  // Patient's Institution Residence
        Tag(0x0038, 0x0500),  // Patient State
        Tag(0x0038, 0x4000),  // Visit Comments
        Tag(0x0040, 0x0007),  // Scheduled Procedure Step Description
        Tag(0x0040, 0x000B),  // Scheduled Performing Physician Identification Sequence
        Tag(0x0040, 0x0010),  // Scheduled Station Name
        Tag(0x0040, 0x0011),  // Scheduled Procedure Step Location
        Tag(0x0040, 0x0012),  // Pre-Medication
        Tag(0x0040, 0x0242),  // Performed Station Name
        Tag(0x0040, 0x0243),  // Performed Location
        Tag(0x0040, 0x0253),  // Performed Procedure Step ID
        Tag(0x0040, 0x0254),  // Performed Procedure Step Description
        Tag(0x0040, 0x0275),  // Request Attributes Sequence
        Tag(0x0040, 0x0280),  // Comments on the Performed Procedure Step
        Tag(0x0040, 0x0555),  // Acquisition Context Sequence
        Tag(0x0040, 0x1001),  // Requested Procedure ID
        Tag(0x0040, 0x1004),  // Patient Transport Arrangements
        Tag(0x0040, 0x1005),  // Requested Procedure Location
        Tag(0x0040, 0x1011),  // Intended Recipients of Results Identification Sequence
        Tag(0x0040, 0x1101),  // Person Identification Code Sequence
        Tag(0x0040, 0x1102),  // Person's Address
        Tag(0x0040, 0x1103),  // Person's Telephone Numbers
        Tag(0x0040, 0x1400),  // Requested Procedure Comments
        Tag(0x0040, 0x2001),  // Reason for the Imaging Service Request
        Tag(0x0040, 0x2009),  // Order Enterer's Location
        Tag(0x0040, 0x2010),  // Order Callback Phone Number
        Tag(0x0040, 0x2016),  // Placer Order Number / Imaging Service Request
        Tag(0x0040, 0x2017),  // Filler Order Number / Imaging Service Request
        Tag(0x0040, 0x2400),  // Imaging Service Request Comments
        Tag(0x0040, 0x3001),  // Confidentiality Constraint on Patient Data Description
        Tag(0x0040, 0xA027),  // Verifying Organization
        Tag(0x0040, 0xA073),  // Verifying Observer Sequence
        Tag(0x0040, 0xA078),  // Author Observer Sequence
        Tag(0x0040, 0xA07A),  // Participant Sequence
        Tag(0x0040, 0xA07C),  // Custodial Organization Sequence
        Tag(0x0040, 0xA160),  // Text Value
        Tag(0x0040, 0xA730),  // Content Sequence
        Tag(0x0070, 0x0086),  // Content Creator's Identification Code Sequence
        Tag(0x0088, 0x0200),  // Icon Image Sequence
        Tag(0x0088, 0x0904),  // Topic Title
        Tag(0x0088, 0x0906),  // Topic Subject
        Tag(0x0088, 0x0910),  // Topic Author
        Tag(0x0088, 0x0912),  // Topic Keywords
        Tag(0x0400, 0x0402),  // Referenced Digital Signature Sequence
        Tag(0x0400, 0x0403),  // Referenced SOP Instance MAC Sequence
        Tag(0x0400, 0x0404),  // MAC
        Tag(0x0400, 0x0550),  // Modified Attributes Sequence
        Tag(0x0400, 0x0561),  // Original Attributes Sequence
        Tag(0x2030, 0x0020),  // Text String
        Tag(0x4000, 0x0010),  // Arbitrary
        Tag(0x4000, 0x4000),  // Text Comments
        Tag(0xFFFA, 0xFFFA),  // Digital Signatures Sequence
        Tag(0xFFFC, 0xFFFC),  // Data Set Trailing Padding
    };
    return tags;
}

// Attributes the profile empties (action Z, and Z/D): the modules that
// carry them require them present.
const std::set<std::uint32_t>& EmptiedAttributes() {
    static const std::set<std::uint32_t> tags = {
        Tag(0x0008, 0x0050),  // Accession Number
        Tag(0x0008, 0x0090),  // Referring Physician's Name
        Tag(0x0010, 0x0030),  // Patient's Birth Date
        Tag(0x0010, 0x0040),  // Patient's Sex
        Tag(0x0018, 0x0010),  // Contrast/Bolus Agent
        Tag(0x0020, 0x0010),  // Study ID
    };
    return tags;
}

// Groups removed whole: curves (retired, 50xx), overlay data and comments
// (60xx,3000) and (60xx,4000), and the retired interpretation group 4008.
bool InRemovedGroup(std::uint16_t group, std::uint16_t element) {
    if (group >= 0x5000 && group <= 0x50FF) return true;
    if (group >= 0x6000 && group <= 0x60FF && (element == 0x3000 || element == 0x4000)) return true;
    return group == 0x4008;
}

// UIDs of the standard itself (SOP classes, transfer syntaxes, coding
// schemes) name no instance and stay.
bool IsStandardUid(const std::string& uid) { return uid.rfind("1.2.840.10008.", 0) == 0; }

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

void ReplaceUids(DcmElement& element, UidReplacement& uids) {
    OFString value;
    if (element.getOFStringArray(value).bad()) return;
    std::string replaced;
    std::string text(value.c_str());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\\', start);
        const std::string uid = Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        replaced += IsStandardUid(uid) ? uid : uids.Replace(uid);
        if (end == std::string::npos) break;
        replaced += '\\';
        start = end + 1;
    }
    element.putString(replaced.c_str());
}

enum class Action { Keep, Remove, Empty, Name, Id, NewUids, Descend };

Action ActionFor(DcmElement& element, bool topLevel) {
    const DcmTagKey key = element.getTag();
    const std::uint16_t group = key.getGroup();
    const std::uint16_t number = key.getElement();
    const std::uint32_t tag = Tag(group, number);
    // Private elements, their creators included.
    if (group % 2 == 1) return Action::Remove;
    if (InRemovedGroup(group, number) || RemovedAttributes().count(tag)) return Action::Remove;
    if (tag == Tag(0x0010, 0x0010)) return topLevel ? Action::Name : Action::Remove;
    if (tag == Tag(0x0010, 0x0020)) return topLevel ? Action::Id : Action::Remove;
    if (EmptiedAttributes().count(tag)) return Action::Empty;
    switch (element.ident()) {
        case EVR_PN:
        case EVR_AE:
            return Action::Remove;
        case EVR_DA:
        case EVR_DT:
        case EVR_TM:
            return Action::Empty;
        case EVR_UI:
            return Action::NewUids;
        case EVR_SQ:
            return Action::Descend;
        default:
            return Action::Keep;
    }
}

// Walks the items with a list of pending ones rather than recursion, so
// that the depth of a file's nesting never costs stack.
void ApplyToItems(DcmDataset& dataset, const std::string& id, const std::string& name, UidReplacement& uids) {
    std::vector<std::pair<DcmItem*, bool>> pending{{&dataset, true}};
    while (!pending.empty()) {
        const auto [item, topLevel] = pending.back();
        pending.pop_back();
        // Backwards, so that a removal leaves the indices still to visit.
        for (unsigned long index = item->card(); index-- > 0;) {
            DcmElement* element = item->getElement(index);
            if (!element) continue;
            switch (ActionFor(*element, topLevel)) {
                case Action::Keep:
                    break;
                case Action::Remove:
                    delete item->remove(element);
                    break;
                case Action::Empty:
                    element->putString("");
                    break;
                case Action::Name:
                    element->putString(name.c_str());
                    break;
                case Action::Id:
                    element->putString(id.c_str());
                    break;
                case Action::NewUids:
                    ReplaceUids(*element, uids);
                    break;
                case Action::Descend: {
                    auto* sequence = static_cast<DcmSequenceOfItems*>(element);
                    for (unsigned long entry = 0; entry < sequence->card(); ++entry)
                        if (DcmItem* nested = sequence->getItem(entry)) pending.emplace_back(nested, false);
                    break;
                }
            }
        }
    }
}

}  // namespace

std::string UidReplacement::Replace(const std::string& original) {
    if (original.empty()) return original;
    std::lock_guard hold(lock_);
    const auto found = replaced_.find(original);
    if (found != replaced_.end()) return found->second;
    // A UUID-derived UID (PS3.5 B.2): "2.25." and the 128-bit number in
    // decimal, here from the system's random source.
    std::random_device source;
    unsigned __int128 number = 0;
    for (int part = 0; part < 4; ++part) number = number << 32 | static_cast<std::uint32_t>(source());
    std::string digits;
    do {
        digits.push_back(char('0' + int(number % 10)));
        number /= 10;
    } while (number != 0);
    std::reverse(digits.begin(), digits.end());
    const std::string uid = "2.25." + digits;
    replaced_.emplace(original, uid);
    return uid;
}

void ApplyConfidentialityProfile(DcmDataset& dataset, const std::string& id, const std::string& name,
                                 UidReplacement& uids) {
    std::string singleName = name;
    std::replace(singleName.begin(), singleName.end(), '\\', '/');
    ApplyToItems(dataset, id, singleName, uids);
    dataset.putAndInsertString(DCM_PatientIdentityRemoved, IdentityRemoved);
    dataset.putAndInsertString(DCM_DeidentificationMethod, DeidentificationMethod);
}
