#include "import/archive/ConfidentialityProfileTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace {

struct Entry {
    std::uint32_t tag;
    const char* code;
};

constexpr std::uint32_t T(std::uint16_t group, std::uint16_t element) { return ProfileTag(group, element); }

// The table's rows, in the order of their tags; the name of each attribute
// beside it.
constexpr Entry Rows[] = {
    {T(0x0008, 0x0012), "X/D"},     // Instance Creation Date
    {T(0x0008, 0x0013), "X/Z/D"},   // Instance Creation Time
    {T(0x0008, 0x0014), "U"},       // Instance Creator UID
    {T(0x0008, 0x0015), "X"},       // Instance Coercion DateTime
    {T(0x0008, 0x0017), "U"},       // Acquisition UID
    {T(0x0008, 0x0018), "U"},       // SOP Instance UID
    {T(0x0008, 0x0019), "U"},       // Pyramid UID
    {T(0x0008, 0x0020), "Z"},       // Study Date
    {T(0x0008, 0x0021), "X/D"},     // Series Date
    {T(0x0008, 0x0022), "X/Z"},     // Acquisition Date
    {T(0x0008, 0x0023), "Z/D"},     // Content Date
    {T(0x0008, 0x0024), "X"},       // Overlay Date
    {T(0x0008, 0x0025), "X"},       // Curve Date
    {T(0x0008, 0x002A), "X/Z/D"},   // Acquisition DateTime
    {T(0x0008, 0x0030), "Z"},       // Study Time
    {T(0x0008, 0x0031), "X/D"},     // Series Time
    {T(0x0008, 0x0032), "X/Z"},     // Acquisition Time
    {T(0x0008, 0x0033), "Z/D"},     // Content Time
    {T(0x0008, 0x0034), "X"},       // Overlay Time
    {T(0x0008, 0x0035), "X"},       // Curve Time
    {T(0x0008, 0x0050), "Z"},       // Accession Number
    {T(0x0008, 0x0051), "X"},       // Issuer of Accession Number Sequence
    {T(0x0008, 0x0058), "U"},       // Failed SOP Instance UID List
    {T(0x0008, 0x0080), "X/Z/D"},   // Institution Name
    {T(0x0008, 0x0081), "X"},       // Institution Address
    {T(0x0008, 0x0082), "X/Z/D"},   // Institution Code Sequence
    {T(0x0008, 0x0090), "Z"},       // Referring Physician's Name
    {T(0x0008, 0x0092), "X"},       // Referring Physician's Address
    {T(0x0008, 0x0094), "X"},       // Referring Physician's Telephone Numbers
    {T(0x0008, 0x0096), "X"},       // Referring Physician Identification Sequence
    {T(0x0008, 0x009C), "Z"},       // Consulting Physician's Name
    {T(0x0008, 0x009D), "X"},       // Consulting Physician Identification Sequence
    {T(0x0008, 0x010D), "U"},       // Context Group Extension Creator UID
    {T(0x0008, 0x0201), "X"},       // Timezone Offset From UTC
    {T(0x0008, 0x1010), "X/Z/D"},   // Station Name
    {T(0x0008, 0x1030), "X"},       // Study Description
    {T(0x0008, 0x103E), "X"},       // Series Description
    {T(0x0008, 0x1040), "X"},       // Institutional Department Name
    {T(0x0008, 0x1041), "X"},       // Institutional Department Type Code Sequence
    {T(0x0008, 0x1048), "X"},       // Physician(s) of Record
    {T(0x0008, 0x1049), "X"},       // Physician(s) of Record Identification Sequence
    {T(0x0008, 0x1050), "X"},       // Performing Physician's Name
    {T(0x0008, 0x1052), "X"},       // Performing Physician Identification Sequence
    {T(0x0008, 0x1060), "X"},       // Name of Physician(s) Reading Study
    {T(0x0008, 0x1062), "X"},       // Physician(s) Reading Study Identification Sequence
    {T(0x0008, 0x1070), "X/Z/D"},   // Operators' Name
    {T(0x0008, 0x1072), "X/D"},     // Operator Identification Sequence
    {T(0x0008, 0x1080), "X"},       // Admitting Diagnoses Description
    {T(0x0008, 0x1084), "X"},       // Admitting Diagnoses Code Sequence
    {T(0x0008, 0x1110), "X/Z"},     // Referenced Study Sequence
    {T(0x0008, 0x1111), "X/Z/D"},   // Referenced Performed Procedure Step Sequence
    {T(0x0008, 0x1120), "X"},       // Referenced Patient Sequence
    {T(0x0008, 0x1140), "X/Z/U*"},  // Referenced Image Sequence
    {T(0x0008, 0x1155), "U"},       // Referenced SOP Instance UID
    {T(0x0008, 0x1195), "U"},       // Transaction UID
    {T(0x0008, 0x2111), "X"},       // Derivation Description
    {T(0x0008, 0x2112), "X/Z/U*"},  // Source Image Sequence
    {T(0x0008, 0x3010), "U"},       // Irradiation Event UID
    {T(0x0008, 0x4000), "X"},       // Identifying Comments
    {T(0x0008, 0x9123), "U"},       // Creator-Version UID
    {T(0x0010, 0x0010), "Z"},       // Patient's Name
    {T(0x0010, 0x0020), "Z"},       // Patient ID
    {T(0x0010, 0x0021), "X"},       // Issuer of Patient ID
    {T(0x0010, 0x0024), "X"},       // Issuer of Patient ID Qualifiers Sequence
    {T(0x0010, 0x0030), "Z"},       // Patient's Birth Date
    {T(0x0010, 0x0032), "X"},       // Patient's Birth Time
    {T(0x0010, 0x0033), "X"},       // Patient's Birth Date in Alternative Calendar
    {T(0x0010, 0x0034), "X"},       // Patient's Death Date in Alternative Calendar
    {T(0x0010, 0x0035), "X"},       // Patient's Alternative Calendar
    {T(0x0010, 0x0040), "Z"},       // Patient's Sex
    {T(0x0010, 0x0050), "X"},       // Patient's Insurance Plan Code Sequence
    {T(0x0010, 0x0101), "X"},       // Patient's Primary Language Code Sequence
    {T(0x0010, 0x0102), "X"},       // Patient's Primary Language Modifier Code Sequence
    {T(0x0010, 0x1000), "X"},       // Other Patient IDs
    {T(0x0010, 0x1001), "X"},       // Other Patient Names
    {T(0x0010, 0x1002), "X"},       // Other Patient IDs Sequence
    {T(0x0010, 0x1005), "X"},       // Patient's Birth Name
    {T(0x0010, 0x1010), "X"},       // Patient's Age
    {T(0x0010, 0x1020), "X"},       // Patient's Size
    {T(0x0010, 0x1030), "X"},       // Patient's Weight
    {T(0x0010, 0x1040), "X"},       // Patient's Address
    {T(0x0010, 0x1050), "X"},       // Insurance Plan Identification
    {T(0x0010, 0x1060), "X"},       // Patient's Mother's Birth Name
    {T(0x0010, 0x1080), "X"},       // Military Rank
    {T(0x0010, 0x1081), "X"},       // Branch of Service
    {T(0x0010, 0x1090), "X"},       // Medical Record Locator
    {T(0x0010, 0x1100), "X"},       // Referenced Patient Photo Sequence
    {T(0x0010, 0x2000), "X"},       // Medical Alerts
    {T(0x0010, 0x2110), "X"},       // Allergies
    {T(0x0010, 0x2150), "X"},       // Country of Residence
    {T(0x0010, 0x2152), "X"},       // Region of Residence
    {T(0x0010, 0x2154), "X"},       // Patient's Telephone Numbers
    {T(0x0010, 0x2155), "X"},       // Patient's Telecom Information
    {T(0x0010, 0x2160), "X"},       // Ethnic Group
    {T(0x0010, 0x2180), "X"},       // Occupation
    {T(0x0010, 0x21A0), "X"},       // Smoking Status
    {T(0x0010, 0x21B0), "X"},       // Additional Patient History
    {T(0x0010, 0x21C0), "X"},       // Pregnancy Status
    {T(0x0010, 0x21D0), "X"},       // Last Menstrual Date
    {T(0x0010, 0x21F0), "X"},       // Patient's Religious Preference
    {T(0x0010, 0x2203), "X/Z"},     // Patient's Sex Neutered
    {T(0x0010, 0x2297), "X"},       // Responsible Person
    {T(0x0010, 0x2299), "X"},       // Responsible Organization
    {T(0x0010, 0x4000), "X"},       // Patient Comments
    {T(0x0012, 0x0010), "D"},       // Clinical Trial Sponsor Name
    {T(0x0012, 0x0020), "D"},       // Clinical Trial Protocol ID
    {T(0x0012, 0x0021), "Z"},       // Clinical Trial Protocol Name
    {T(0x0012, 0x0030), "Z"},       // Clinical Trial Site ID
    {T(0x0012, 0x0031), "Z"},       // Clinical Trial Site Name
    {T(0x0012, 0x0040), "D"},       // Clinical Trial Subject ID
    {T(0x0012, 0x0042), "D"},       // Clinical Trial Subject Reading ID
    {T(0x0012, 0x0050), "Z"},       // Clinical Trial Time Point ID
    {T(0x0012, 0x0051), "X"},       // Clinical Trial Time Point Description
    {T(0x0012, 0x0060), "Z"},       // Clinical Trial Coordinating Center Name
    {T(0x0012, 0x0071), "X"},       // Clinical Trial Series ID
    {T(0x0012, 0x0072), "X"},       // Clinical Trial Series Description
    {T(0x0012, 0x0081), "D"},       // Clinical Trial Protocol Ethics Committee Name
    {T(0x0012, 0x0082), "X"},       // Clinical Trial Protocol Ethics Committee Approval Number
    {T(0x0018, 0x0010), "Z/D"},     // Contrast/Bolus Agent
    {T(0x0018, 0x0027), "X"},       // Intervention Drug Stop Time
    {T(0x0018, 0x0035), "X"},       // Intervention Drug Start Time
    {T(0x0018, 0x1000), "X/Z/D"},   // Device Serial Number
    {T(0x0018, 0x1002), "U"},       // Device UID
    {T(0x0018, 0x1004), "X"},       // Plate ID
    {T(0x0018, 0x1005), "X"},       // Generator ID
    {T(0x0018, 0x1007), "X"},       // Cassette ID
    {T(0x0018, 0x1008), "X"},       // Gantry ID
    {T(0x0018, 0x100A), "X"},       // UDI Sequence
    {T(0x0018, 0x1010), "X"},       // Secondary Capture Device ID
    {T(0x0018, 0x1012), "X"},       // Date of Secondary Capture
    {T(0x0018, 0x1014), "X"},       // Time of Secondary Capture
    {T(0x0018, 0x1016), "X"},       // Secondary Capture Device Manufacturer
    {T(0x0018, 0x1017), "X"},       // Hardcopy Device Manufacturer
    {T(0x0018, 0x1018), "X"},       // Secondary Capture Device Manufacturer's Model Name
    {T(0x0018, 0x1019), "X"},       // Secondary Capture Device Software Versions
    {T(0x0018, 0x101A), "X"},       // Hardcopy Device Software Version
    {T(0x0018, 0x101B), "X"},       // Hardcopy Device Manufacturer's Model Name
    {T(0x0018, 0x1030), "X/D"},     // Protocol Name
    {T(0x0018, 0x1042), "X"},       // Contrast/Bolus Start Time
    {T(0x0018, 0x1043), "X"},       // Contrast/Bolus Stop Time
    {T(0x0018, 0x1072), "X"},       // Radiopharmaceutical Start Time
    {T(0x0018, 0x1073), "X"},       // Radiopharmaceutical Stop Time
    {T(0x0018, 0x1078), "X"},       // Radiopharmaceutical Start DateTime
    {T(0x0018, 0x1079), "X"},       // Radiopharmaceutical Stop DateTime
    {T(0x0018, 0x11BB), "D"},       // Acquisition Field Of View Label
    {T(0x0018, 0x1200), "X"},       // Date of Last Calibration
    {T(0x0018, 0x1201), "X"},       // Time of Last Calibration
    {T(0x0018, 0x1202), "X"},       // DateTime of Last Calibration
    {T(0x0018, 0x1400), "X/D"},     // Acquisition Device Processing Description
    {T(0x0018, 0x4000), "X"},       // Acquisition Comments
    {T(0x0018, 0x700A), "X/D"},     // Detector ID
    {T(0x0018, 0x700C), "X/D"},     // Date of Last Detector Calibration
    {T(0x0018, 0x700E), "X/D"},     // Time of Last Detector Calibration
    {T(0x0018, 0x9074), "X/D"},     // Frame Acquisition DateTime
    {T(0x0018, 0x9151), "X/D"},     // Frame Reference DateTime
    {T(0x0018, 0x9367), "X"},       // X-Ray Source ID
    {T(0x0018, 0x9371), "X"},       // X-Ray Detector ID
    {T(0x0018, 0x9373), "X"},       // X-Ray Detector Label
    {T(0x0018, 0x937B), "X"},       // Multi-energy Acquisition Description
    {T(0x0018, 0x937F), "X"},       // Decomposition Description
    {T(0x0018, 0x9424), "X"},       // Acquisition Protocol Description
    {T(0x0018, 0x9623), "X/D"},     // Functional Sync Pulse
    {T(0x0018, 0x9701), "X/D"},     // Decay Correction DateTime
    {T(0x0018, 0x9804), "X"},       // Exclusion Start DateTime
    {T(0x0018, 0x9919), "Z/D"},     // Instruction Performed DateTime
    {T(0x0018, 0xA001), "X/D"},     // Contributing Equipment Sequence
    {T(0x0018, 0xA002), "X/D"},     // Contribution DateTime
    {T(0x0018, 0xA003), "X"},       // Contribution Description
    {T(0x0020, 0x000D), "U"},       // Study Instance UID
    {T(0x0020, 0x000E), "U"},       // Series Instance UID
    {T(0x0020, 0x0010), "Z"},       // Study ID
    {T(0x0020, 0x0052), "U"},       // Frame of Reference UID
    {T(0x0020, 0x0200), "U"},       // Synchronization Frame of Reference UID
    {T(0x0020, 0x3401), "X"},       // Modifying Device ID
    {T(0x0020, 0x3404), "X"},       // Modifying Device Manufacturer
    {T(0x0020, 0x3406), "X"},       // Modified Image Description
    {T(0x0020, 0x4000), "X"},       // Image Comments
    {T(0x0020, 0x9158), "X"},       // Frame Comments
    {T(0x0020, 0x9161), "U"},       // Concatenation UID
    {T(0x0020, 0x9164), "U"},       // Dimension Organization UID
    {T(0x0028, 0x1199), "U"},       // Palette Color Lookup Table UID
    {T(0x0028, 0x1214), "U"},       // Large Palette Color Lookup Table UID
    {T(0x0028, 0x4000), "X"},       // Image Presentation Comments
    {T(0x0032, 0x0012), "X"},       // Study ID Issuer
    {T(0x0032, 0x0032), "X"},       // Study Verified Date
    {T(0x0032, 0x0033), "X"},       // Study Verified Time
    {T(0x0032, 0x0034), "X"},       // Study Read Date
    {T(0x0032, 0x0035), "X"},       // Study Read Time
    {T(0x0032, 0x1000), "X"},       // Scheduled Study Start Date
    {T(0x0032, 0x1001), "X"},       // Scheduled Study Start Time
    {T(0x0032, 0x1010), "X"},       // Scheduled Study Stop Date
    {T(0x0032, 0x1011), "X"},       // Scheduled Study Stop Time
    {T(0x0032, 0x1020), "X"},       // Scheduled Study Location
    {T(0x0032, 0x1021), "X"},       // Scheduled Study Location AE Title
    {T(0x0032, 0x1030), "X"},       // Reason for Study
    {T(0x0032, 0x1032), "X"},       // Requesting Physician
    {T(0x0032, 0x1033), "X"},       // Requesting Service
    {T(0x0032, 0x1040), "X"},       // Study Arrival Date
    {T(0x0032, 0x1041), "X"},       // Study Arrival Time
    {T(0x0032, 0x1050), "X"},       // Study Completion Date
    {T(0x0032, 0x1051), "X"},       // Study Completion Time
    {T(0x0032, 0x1060), "X/Z"},     // Requested Procedure Description
    {T(0x0032, 0x1070), "X"},       // Requested Contrast Agent
    {T(0x0032, 0x4000), "X"},       // Study Comments
    {T(0x0038, 0x0004), "X"},       // Referenced Patient Alias Sequence
    {T(0x0038, 0x0010), "X"},       // Admission ID
    {T(0x0038, 0x0011), "X"},       // Issuer of Admission ID
    {T(0x0038, 0x0014), "X"},       // Issuer of Admission ID Sequence
    {T(0x0038, 0x001A), "X"},       // Scheduled Admission Date
    {T(0x0038, 0x001B), "X"},       // Scheduled Admission Time
    {T(0x0038, 0x001C), "X"},       // Scheduled Discharge Date
    {T(0x0038, 0x001D), "X"},       // Scheduled Discharge Time
    {T(0x0038, 0x001E), "X"},       // Scheduled Patient Institution Residence
    {T(0x0038, 0x0020), "X"},       // Admitting Date
    {T(0x0038, 0x0021), "X"},       // Admitting Time
    {T(0x0038, 0x0030), "X"},       // Discharge Date
    {T(0x0038, 0x0032), "X"},       // Discharge Time
    {T(0x0038, 0x0040), "X"},       // Discharge Diagnosis Description
    {T(0x0038, 0x0050), "X"},       // Special Needs
    {T(0x0038, 0x0060), "X"},       // Service Episode ID
    {T(0x0038, 0x0061), "X"},       // Issuer of Service Episode ID
    {T(0x0038, 0x0062), "X"},       // Service Episode Description
    {T(0x0038, 0x0064), "X"},       // Issuer of Service Episode ID Sequence
    {T(0x0038, 0x0300), "X"},       // Current Patient Location
    {T(0x0038, 0x0400), "X"},       // Patient's Institution Residence
    {T(0x0038, 0x0500), "X"},       // Patient State
    {T(0x0038, 0x1234), "X"},       // Referenced Patient Alias Sequence (retired)
    {T(0x0038, 0x4000), "X"},       // Visit Comments
    {T(0x0040, 0x0001), "X"},       // Scheduled Station AE Title
    {T(0x0040, 0x0002), "X"},       // Scheduled Procedure Step Start Date
    {T(0x0040, 0x0003), "X"},       // Scheduled Procedure Step Start Time
    {T(0x0040, 0x0004), "X"},       // Scheduled Procedure Step End Date
    {T(0x0040, 0x0005), "X"},       // Scheduled Procedure Step End Time
    {T(0x0040, 0x0006), "X"},       // Scheduled Performing Physician's Name
    {T(0x0040, 0x0007), "X"},       // Scheduled Procedure Step Description
    {T(0x0040, 0x0009), "X"},       // Scheduled Procedure Step ID
    {T(0x0040, 0x000B), "X"},       // Scheduled Performing Physician Identification Sequence
    {T(0x0040, 0x0010), "X"},       // Scheduled Station Name
    {T(0x0040, 0x0011), "X"},       // Scheduled Procedure Step Location
    {T(0x0040, 0x0012), "X"},       // Pre-Medication
    {T(0x0040, 0x0241), "X"},       // Performed Station AE Title
    {T(0x0040, 0x0242), "X"},       // Performed Station Name
    {T(0x0040, 0x0243), "X"},       // Performed Location
    {T(0x0040, 0x0244), "X"},       // Performed Procedure Step Start Date
    {T(0x0040, 0x0245), "X"},       // Performed Procedure Step Start Time
    {T(0x0040, 0x0250), "X"},       // Performed Procedure Step End Date
    {T(0x0040, 0x0251), "X"},       // Performed Procedure Step End Time
    {T(0x0040, 0x0253), "X"},       // Performed Procedure Step ID
    {T(0x0040, 0x0254), "X"},       // Performed Procedure Step Description
    {T(0x0040, 0x0275), "X"},       // Request Attributes Sequence
    {T(0x0040, 0x0280), "X"},       // Comments on the Performed Procedure Step
    {T(0x0040, 0x050A), "X"},       // Specimen Accession Number
    {T(0x0040, 0x0512), "D"},       // Container Identifier
    {T(0x0040, 0x0513), "X"},       // Issuer of the Container Identifier Sequence
    {T(0x0040, 0x0551), "D"},       // Specimen Identifier
    {T(0x0040, 0x0554), "U"},       // Specimen UID
    {T(0x0040, 0x0555), "X"},       // Acquisition Context Sequence
    {T(0x0040, 0x0562), "X"},       // Issuer of the Specimen Identifier Sequence
    {T(0x0040, 0x0600), "X"},       // Specimen Short Description
    {T(0x0040, 0x0602), "X"},       // Specimen Detailed Description
    {T(0x0040, 0x0610), "X"},       // Specimen Preparation Sequence
    {T(0x0040, 0x1001), "X"},       // Requested Procedure ID
    {T(0x0040, 0x1004), "X"},       // Patient Transport Arrangements
    {T(0x0040, 0x1005), "X"},       // Requested Procedure Location
    {T(0x0040, 0x1010), "X"},       // Names of Intended Recipients of Results
    {T(0x0040, 0x1011), "X"},       // Intended Recipients of Results Identification Sequence
    {T(0x0040, 0x1101), "D"},       // Person Identification Code Sequence
    {T(0x0040, 0x1102), "X"},       // Person's Address
    {T(0x0040, 0x1103), "X"},       // Person's Telephone Numbers
    {T(0x0040, 0x1104), "X"},       // Person's Telecom Information
    {T(0x0040, 0x1400), "X"},       // Requested Procedure Comments
    {T(0x0040, 0x2001), "X"},       // Reason for the Imaging Service Request
    {T(0x0040, 0x2004), "X"},       // Issue Date of Imaging Service Request
    {T(0x0040, 0x2005), "X"},       // Issue Time of Imaging Service Request
    {T(0x0040, 0x2008), "X"},       // Order Entered By
    {T(0x0040, 0x2009), "X"},       // Order Enterer's Location
    {T(0x0040, 0x2010), "X"},       // Order Callback Phone Number
    {T(0x0040, 0x2016), "Z"},       // Placer Order Number / Imaging Service Request
    {T(0x0040, 0x2017), "Z"},       // Filler Order Number / Imaging Service Request
    {T(0x0040, 0x2400), "X"},       // Imaging Service Request Comments
    {T(0x0040, 0x3001), "X"},       // Confidentiality Constraint on Patient Data Description
    {T(0x0040, 0x4005), "X"},       // Scheduled Procedure Step Start DateTime
    {T(0x0040, 0x4008), "X"},       // Scheduled Procedure Step Expiration DateTime
    {T(0x0040, 0x4010), "X"},       // Scheduled Procedure Step Modification DateTime
    {T(0x0040, 0x4011), "X"},       // Expected Completion DateTime
    {T(0x0040, 0x4023), "U"},       // Referenced General Purpose Scheduled Procedure Step Transaction UID
    {T(0x0040, 0x4025), "X"},       // Scheduled Station Name Code Sequence
    {T(0x0040, 0x4027), "X"},       // Scheduled Station Geographic Location Code Sequence
    {T(0x0040, 0x4028), "X"},       // Performed Station Name Code Sequence
    {T(0x0040, 0x4030), "X"},       // Performed Station Geographic Location Code Sequence
    {T(0x0040, 0x4034), "X"},       // Scheduled Human Performers Sequence
    {T(0x0040, 0x4035), "X"},       // Actual Human Performers Sequence
    {T(0x0040, 0x4036), "X"},       // Human Performer's Organization
    {T(0x0040, 0x4037), "X"},       // Human Performer's Name
    {T(0x0040, 0x4050), "X"},       // Performed Procedure Step Start DateTime
    {T(0x0040, 0x4051), "X"},       // Performed Procedure Step End DateTime
    {T(0x0040, 0xA027), "X"},       // Verifying Organization
    {T(0x0040, 0xA030), "D"},       // Verification DateTime
    {T(0x0040, 0xA032), "X/D"},     // Observation DateTime
    {T(0x0040, 0xA073), "D"},       // Verifying Observer Sequence
    {T(0x0040, 0xA075), "D"},       // Verifying Observer Name
    {T(0x0040, 0xA078), "X"},       // Author Observer Sequence
    {T(0x0040, 0xA07A), "X"},       // Participant Sequence
    {T(0x0040, 0xA07C), "X"},       // Custodial Organization Sequence
    {T(0x0040, 0xA082), "X"},       // Participation DateTime
    {T(0x0040, 0xA088), "Z"},       // Verifying Observer Identification Code Sequence
    {T(0x0040, 0xA110), "X"},       // Date of Document or Verbal Transaction (Trial)
    {T(0x0040, 0xA120), "D"},       // DateTime
    {T(0x0040, 0xA121), "D"},       // Date
    {T(0x0040, 0xA122), "D"},       // Time
    {T(0x0040, 0xA123), "D"},       // Person Name
    {T(0x0040, 0xA124), "U"},       // UID
    {T(0x0040, 0xA13A), "X"},       // Referenced DateTime
    {T(0x0040, 0xA160), "X"},       // Text Value
    {T(0x0040, 0xA171), "U"},       // Observation UID
    {T(0x0040, 0xA192), "X"},       // Observation Date (Trial)
    {T(0x0040, 0xA193), "X"},       // Observation Time (Trial)
    {T(0x0040, 0xA307), "X"},       // Current Observer (Trial)
    {T(0x0040, 0xA352), "X"},       // Verbal Source (Trial)
    {T(0x0040, 0xA353), "X"},       // Address (Trial)
    {T(0x0040, 0xA354), "X"},       // Telephone Number (Trial)
    {T(0x0040, 0xA358), "X"},       // Verbal Source Identifier Code Sequence (Trial)
    {T(0x0040, 0xA402), "X"},       // Observation Subject UID (Trial)
    {T(0x0040, 0xA730), "X"},       // Content Sequence
    {T(0x0040, 0xDB0C), "U"},       // Template Extension Organization UID
    {T(0x0040, 0xDB0D), "U"},       // Template Extension Creator UID
    {T(0x0042, 0x0010), "D"},       // Document Title
    {T(0x0050, 0x001B), "X"},       // Container Component ID
    {T(0x0050, 0x0020), "X"},       // Device Description
    {T(0x0050, 0x0021), "X"},       // Long Device Description
    {T(0x0062, 0x0021), "U"},       // Tracking UID
    {T(0x0064, 0x0003), "U"},       // Source Frame of Reference UID
    {T(0x0070, 0x0001), "D"},       // Graphic Annotation Sequence
    {T(0x0070, 0x0084), "Z"},       // Content Creator's Name
    {T(0x0070, 0x0086), "X"},       // Content Creator's Identification Code Sequence
    {T(0x0070, 0x031A), "U"},       // Fiducial UID
    {T(0x0088, 0x0140), "U"},       // Storage Media File-set UID
    {T(0x0088, 0x0200), "X"},       // Icon Image Sequence
    {T(0x0088, 0x0904), "X"},       // Topic Title
    {T(0x0088, 0x0906), "X"},       // Topic Subject
    {T(0x0088, 0x0910), "X"},       // Topic Author
    {T(0x0088, 0x0912), "X"},       // Topic Keywords
    {T(0x0400, 0x0100), "X"},       // Digital Signature UID
    {T(0x0400, 0x0105), "X"},       // Digital Signature DateTime
    {T(0x0400, 0x0115), "X"},       // Certificate of Signer
    {T(0x0400, 0x0120), "X"},       // Signature
    {T(0x0400, 0x0310), "X"},       // Certified Timestamp
    {T(0x0400, 0x0402), "X"},       // Referenced Digital Signature Sequence
    {T(0x0400, 0x0403), "X"},       // Referenced SOP Instance MAC Sequence
    {T(0x0400, 0x0404), "X"},       // MAC
    {T(0x0400, 0x0550), "X"},       // Modified Attributes Sequence
    {T(0x0400, 0x0561), "X"},       // Original Attributes Sequence
    {T(0x0400, 0x0562), "X"},       // Attribute Modification DateTime
    {T(0x0400, 0x0563), "X"},       // Modifying System
    {T(0x0400, 0x0564), "X"},       // Source of Previous Values
    {T(0x2030, 0x0020), "X"},       // Text String
    {T(0x3006, 0x0002), "D"},       // Structure Set Label
    {T(0x3006, 0x0004), "X"},       // Structure Set Name
    {T(0x3006, 0x0006), "X"},       // Structure Set Description
    {T(0x3006, 0x0008), "Z"},       // Structure Set Date
    {T(0x3006, 0x0009), "Z"},       // Structure Set Time
    {T(0x3006, 0x0024), "U"},       // Referenced Frame of Reference UID
    {T(0x3006, 0x0026), "Z"},       // ROI Name
    {T(0x3006, 0x0028), "X"},       // ROI Description
    {T(0x3006, 0x0038), "X"},       // ROI Generation Description
    {T(0x3006, 0x0085), "X"},       // ROI Observation Label
    {T(0x3006, 0x0088), "X"},       // ROI Observation Description
    {T(0x3006, 0x00A6), "Z"},       // ROI Interpreter
    {T(0x3006, 0x00C2), "U"},       // Related Frame of Reference UID
    {T(0x300A, 0x0002), "D"},       // RT Plan Label
    {T(0x300A, 0x0003), "X"},       // RT Plan Name
    {T(0x300A, 0x0004), "X"},       // RT Plan Description
    {T(0x300A, 0x0006), "X/D"},     // RT Plan Date
    {T(0x300A, 0x0007), "X/D"},     // RT Plan Time
    {T(0x300A, 0x000E), "X"},       // Prescription Description
    {T(0x300A, 0x0013), "U"},       // Dose Reference UID
    {T(0x300A, 0x0016), "X"},       // Dose Reference Description
    {T(0x300A, 0x0072), "X"},       // Fraction Group Description
    {T(0x300A, 0x0083), "U"},       // Referenced Dose Reference UID
    {T(0x300A, 0x0196), "X"},       // Fixation Device Description
    {T(0x300A, 0x01A6), "X"},       // Shielding Device Description
    {T(0x300A, 0x0650), "U"},       // Patient Setup UID
    {T(0x300C, 0x0113), "X"},       // Reason for Omission Description
    {T(0x300E, 0x0004), "Z"},       // Review Date
    {T(0x300E, 0x0005), "Z"},       // Review Time
    {T(0x300E, 0x0008), "X/Z"},     // Reviewer Name
    {T(0x3010, 0x0006), "U"},       // Conceptual Volume UID
    {T(0x3010, 0x000B), "U"},       // Referenced Conceptual Volume UID
    {T(0x3010, 0x0013), "U"},       // Constituent Conceptual Volume UID
    {T(0x3010, 0x0015), "U"},       // Source Conceptual Volume UID
    {T(0x3010, 0x0031), "U"},       // Referenced Fiducials UID
    {T(0x3010, 0x003B), "U"},       // RT Treatment Phase UID
    {T(0x3010, 0x006E), "U"},       // Dosimetric Objective UID
    {T(0x3010, 0x006F), "U"},       // Referenced Dosimetric Objective UID
    {T(0x4000, 0x0010), "X"},       // Arbitrary
    {T(0x4000, 0x4000), "X"},       // Text Comments
    {T(0xFFFA, 0xFFFA), "X"},       // Digital Signatures Sequence
    {T(0xFFFC, 0xFFFC), "X"},       // Data Set Trailing Padding
};

const std::map<std::uint32_t, ProfileAction>& Actions() {
    static const std::map<std::uint32_t, ProfileAction> actions = [] {
        std::map<std::uint32_t, ProfileAction> made;
        for (const Entry& row : Rows)
            if (const std::optional<ProfileAction> action = ProfileActionOfCode(row.code)) made.emplace(row.tag, *action);
        return made;
    }();
    return actions;
}

}  // namespace

std::optional<ProfileAction> ProfileActionOfCode(const char* code) {
    static constexpr std::array<std::pair<const char*, ProfileAction>, 9> codes{{
        {"X", ProfileAction::Remove},
        {"X/Z", ProfileAction::Remove},
        {"X/D", ProfileAction::Remove},
        {"X/Z/D", ProfileAction::Remove},
        {"Z", ProfileAction::Empty},
        {"Z/D", ProfileAction::Empty},
        {"D", ProfileAction::Dummy},
        {"U", ProfileAction::NewUid},
        {"X/Z/U*", ProfileAction::CleanInside},
    }};
    if (!code) return std::nullopt;
    const auto found =
        std::find_if(codes.begin(), codes.end(), [code](const auto& entry) { return std::strcmp(entry.first, code) == 0; });
    if (found == codes.end()) return std::nullopt;
    return found->second;
}

std::optional<ProfileAction> ProfileActionFor(std::uint32_t tag) {
    const std::uint16_t group = std::uint16_t(tag >> 16), element = std::uint16_t(tag & 0xFFFF);
    if (group >= 0x5000 && group <= 0x50FF) return ProfileAction::Remove;
    if (group >= 0x6000 && group <= 0x60FF && (element == 0x3000 || element == 0x4000)) return ProfileAction::Remove;
    if (group == 0x4008) return ProfileAction::Remove;
    const auto found = Actions().find(tag);
    if (found == Actions().end()) return std::nullopt;
    return found->second;
}

std::size_t ProfileTableSize() { return Actions().size(); }
