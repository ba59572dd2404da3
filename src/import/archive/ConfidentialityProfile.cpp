#include "import/archive/ConfidentialityProfile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "import/archive/ConfidentialityProfileTable.h"

namespace {

// What a dummy value is for each kind of value: a text that identifies no
// one and fits every text representation's length, the first day of 1900,
// midnight, zero.
constexpr const char* DummyText = "ANONYMIZED";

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

enum class Action { Keep, Remove, Empty, Dummy, Name, Id, NewUids, Descend, DescendDummied };

// Where an element sits: in the data set itself or in a sequence's item,
// and whether inside a sequence the table replaces by a dummy.
struct Depth {
    bool topLevel = true;
    bool dummied = false;
};

bool IsText(DcmEVR vr) {
    switch (vr) {
        case EVR_LO:
        case EVR_SH:
        case EVR_ST:
        case EVR_LT:
        case EVR_UT:
        case EVR_UC:
        case EVR_CS:
            return true;
        default:
            return false;
    }
}

// The dummy value of an element: a text of its kind, a new UID, or nothing
// (removed) for a kind that has no harmless value.
bool PutDummy(DcmElement& element, UidReplacement& uids) {
    if (element.ident() == EVR_PN || IsText(element.ident())) return element.putString(DummyText).good();
    switch (element.ident()) {
        case EVR_DA:
            return element.putString("19000101").good();
        case EVR_TM:
            return element.putString("000000").good();
        case EVR_DT:
            return element.putString("19000101000000").good();
        case EVR_IS:
        case EVR_DS:
            return element.putString("0").good();
        case EVR_UI:
            ReplaceUids(element, uids);
            return true;
        default:
            return false;
    }
}

// The table's action first; for the attributes it does not list, the rule
// of their kind of value: person names and network addresses go, dates and
// times are emptied, instance UIDs are replaced and sequences are walked.
// Every private element goes, its creator included. The patient's name and
// ID at the top level become the given ones; inside sequences the table
// empties them like any other. A sequence the table replaces by a dummy
// keeps its items with a dummy for every text in them the table does not
// list, as no text of such a sequence is known to be harmless.
Action ActionFor(DcmElement& element, Depth depth) {
    const bool topLevel = depth.topLevel;
    const DcmTagKey key = element.getTag();
    const std::uint16_t group = key.getGroup();
    const std::uint32_t tag = ProfileTag(group, key.getElement());
    if (group % 2 == 1) return Action::Remove;
    if (topLevel && tag == ProfileTag(0x0010, 0x0010)) return Action::Name;
    if (topLevel && tag == ProfileTag(0x0010, 0x0020)) return Action::Id;
    const bool sequence = element.ident() == EVR_SQ;
    if (const std::optional<ProfileAction> listed = ProfileActionFor(tag)) {
        switch (*listed) {
            case ProfileAction::Remove:
                return Action::Remove;
            case ProfileAction::Empty:
                return Action::Empty;
            case ProfileAction::Dummy:
                return sequence ? Action::DescendDummied : Action::Dummy;
            case ProfileAction::NewUid:
                return sequence ? Action::Descend : Action::NewUids;
            case ProfileAction::CleanInside:
                return sequence ? Action::Descend : Action::Remove;
        }
    }
    if (depth.dummied && IsText(element.ident())) return Action::Dummy;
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
    std::vector<std::pair<DcmItem*, Depth>> pending{{&dataset, Depth{}}};
    while (!pending.empty()) {
        const auto [item, depth] = pending.back();
        pending.pop_back();
        // Backwards, so that a removal leaves the indices still to visit.
        for (unsigned long index = item->card(); index-- > 0;) {
            DcmElement* element = item->getElement(index);
            if (!element) continue;
            const Action action = ActionFor(*element, depth);
            switch (action) {
                case Action::Keep:
                    break;
                case Action::Remove:
                    delete item->remove(element);
                    break;
                case Action::Empty:
                    // An emptied sequence keeps no items.
                    if (element->ident() == EVR_SQ)
                        static_cast<DcmSequenceOfItems*>(element)->clear();
                    else
                        element->putString("");
                    break;
                case Action::Dummy:
                    if (!PutDummy(*element, uids)) delete item->remove(element);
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
                case Action::Descend:
                case Action::DescendDummied: {
                    const Depth inside{false, depth.dummied || action == Action::DescendDummied};
                    auto* sequence = static_cast<DcmSequenceOfItems*>(element);
                    for (unsigned long entry = 0; entry < sequence->card(); ++entry)
                        if (DcmItem* nested = sequence->getItem(entry)) pending.emplace_back(nested, inside);
                    break;
                }
            }
        }
    }
}

}  // namespace

std::string NewRandomUid() {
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
    return "2.25." + digits;
}

std::string SingleValued(const std::string& text) {
    std::string single = text;
    std::replace(single.begin(), single.end(), '\\', '/');
    return single;
}

std::string UidReplacement::Replace(const std::string& original) {
    if (original.empty()) return original;
    std::lock_guard hold(lock_);
    const auto found = replaced_.find(original);
    if (found != replaced_.end()) return found->second;
    const std::string uid = NewRandomUid();
    replaced_.emplace(original, uid);
    return uid;
}

void ApplyConfidentialityProfile(DcmDataset& dataset, const std::string& id, const std::string& name,
                                 UidReplacement& uids) {
    ApplyToItems(dataset, SingleValued(id), SingleValued(name), uids);
    dataset.putAndInsertString(DCM_PatientIdentityRemoved, IdentityRemoved);
    dataset.putAndInsertString(DCM_DeidentificationMethod, DeidentificationMethod);
}
