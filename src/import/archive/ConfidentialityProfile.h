#pragma once
// The DICOM Basic Application Level Confidentiality Profile (PS3.15 Annex
// E) as the archive applies it to every image it stores, at every depth of
// the data set: each attribute of the profile's table with its action
// (ConfidentialityProfileTable.h); of the rest, person names and network
// addresses (AE titles) removed, dates and times emptied, private elements
// removed, and every instance UID replaced by a new one, the same new one
// for the same original throughout one archive, so that series, studies and
// references between images stay linked. Only the given ID and description
// identify the study afterwards.
#include <map>
#include <mutex>
#include <string>

class DcmDataset;

// One new UID per original UID, for the images of one archive; any thread.
class UidReplacement {
public:
    // The new UID for `original` ("2.25." and a random 128-bit number),
    // made on its first request. The empty text stays empty.
    std::string Replace(const std::string& original);

private:
    std::mutex lock_;
    std::map<std::string, std::string> replaced_;
};

// A new UID: "2.25." and a random 128-bit number, as a UUID-derived UID.
std::string NewRandomUid();

// The text as one value: a backslash, which would separate values, becomes
// a slash.
std::string SingleValued(const std::string& text);

// Patient Identity Removed (0012,0062) and De-identification Method
// (0012,0063) as the archive writes them.
inline constexpr const char* IdentityRemoved = "YES";
inline constexpr const char* DeidentificationMethod = "Basic Application Level Confidentiality Profile";

// Applies the profile to the data set: Patient ID := id and Patient's Name
// := name (each SingleValued) at the top level, everything else as above.
void ApplyConfidentialityProfile(DcmDataset& dataset, const std::string& id, const std::string& name,
                                 UidReplacement& uids);
