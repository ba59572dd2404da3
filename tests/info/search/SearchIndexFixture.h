#pragma once
// Search indexes made of registry elements, entered as the element table
// enters its records: each element under its name and under each of its
// synonyms, as the element loader files its search names. The type-ahead
// tests and benchmark share them. Header-only.
#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "anatomy/reference/ElementManager.h"
#include "info/search/SearchMatching.h"
#include "foundation/codec/EncryptedRecords.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementTable.h"

namespace searchtest {

struct IndexedElement {
    std::int32_t uid = 0;
    String name;
    bool searchable = true;
    // Search names besides the name, in record order.
    std::vector<String> synonyms;
    // Index names that are none of the above (an alias the element
    // record does not list).
    std::vector<String> extraNames;
};

// The uids of a list, in its order.
inline std::vector<std::int32_t> Uids(const std::vector<Element*>& list) {
    std::vector<std::int32_t> uids;
    for (const Element* element : list) uids.push_back(element->GetUid());
    return uids;
}

inline bool Has(const std::vector<Element*>& list, std::int32_t uid) {
    return std::any_of(list.begin(), list.end(), [uid](const Element* e) { return e->GetUid() == uid; });
}

// The registry element of that uid with the record's fields.
inline Element* RegisterElement(const IndexedElement& record) {
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    WriteInt32(writer, record.uid);
    WriteInt32(writer, std::int32_t(0));
    WriteInt32(writer, std::int32_t(0));
    WriteColor(writer, Color(200, 100, 50, 255));
    WriteBool(writer, record.searchable);
    WriteString(writer, record.name);
    WriteString(writer, "");
    WriteInt32(writer, std::uint32_t(record.synonyms.size()));
    for (const String& synonym : record.synonyms) WriteString(writer, synonym);
    writer.flush();
    std::istringstream in(out.str());
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    {
        auto guard = elementtable::LockRegistry();
        elementtable::EnterLocked(record.uid, Element::Read(reader));
    }
    return Element::Find(record.uid);
}

// Registers the elements and files each under its name and search names.
inline ElementManager::SearchIndex MakeIndex(const std::vector<IndexedElement>& records) {
    ElementManager::SearchIndex index;
    for (const IndexedElement& record : records) {
        Element* element = RegisterElement(record);
        index.emplace(record.name, element);
        for (const String& synonym : record.synonyms) index.emplace(synonym, element);
        for (const String& extra : record.extraNames) index.emplace(extra, element);
    }
    return index;
}

// `count` plain structures from `firstUid` on, with names of mixed case
// made from a fixed word list, so that common prefixes ("he", "a") match
// many of them and "zzq" none. Every 10th is unsearchable, every 7th has an
// alias.
inline std::vector<IndexedElement> GeneratedElements(std::int32_t firstUid, std::size_t count) {
    static const char* const words[] = {"Artery", "heart",  "Vein",    "bone",   "Nerve",  "muscle", "Head",
                                        "lobe",   "Atrium", "hepatic", "Tendon", "duct",   "Hearth", "gland"};
    constexpr std::size_t wordCount = sizeof(words) / sizeof(words[0]);
    std::vector<IndexedElement> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        IndexedElement record;
        record.uid = firstUid + std::int32_t(i);
        record.name = String(words[i % wordCount]) + " " + words[(i / wordCount) % wordCount] + " " +
                      String(std::int32_t(i));
        record.searchable = i % 10 != 9;
        if (i % 7 == 0) record.synonyms.push_back(String("Alias ") + words[(i / 7) % wordCount]);
        records.push_back(std::move(record));
    }
    return records;
}

// Uids of the named structures; the filler counts on from FillerUid.
enum : std::int32_t {
    Heart = 5300001,
    HeartValve,
    HeartWall,
    LeftHeartBorder,
    Pericardium,
    Myocardium,
    HeartShadow,  // unsearchable
    HeartApex,
    CardiacNotch,
    LeftLung,
    LungLeftLobe,
    LungLeftLobeTwin,  // the same name as LungLeftLobe
    UpperLobe,
    RightLung,
    LeftKidney,
    FillerUid = 5310000,
};

// Structures named for the tests, among a thousand index names.
inline std::vector<IndexedElement> FixtureRecords() {
    std::vector<IndexedElement> records = {
        {Heart, "Heart", true, {}, {}},
        {HeartValve, "heart valve", true, {}, {}},
        {HeartWall, "HEART WALL", true, {}, {}},
        {LeftHeartBorder, "Left heart border", true, {}, {}},
        {Pericardium, "Pericardium", true, {"Sac of the heart"}, {}},
        {Myocardium, "Myocardium", true, {"Cardiac muscle", "Heart muscle"}, {}},
        {HeartShadow, "Heart shadow", false, {}, {}},
        {HeartApex, "Heart apex", true, {}, {"heart apex tip"}},
        {CardiacNotch, "Cardiac notch", true, {"heart notch", "notch of heart"}, {}},
        {LeftLung, "Left lung", true, {}, {}},
        {LungLeftLobe, "Lung left lobe", true, {}, {}},
        {LungLeftLobeTwin, "Lung left lobe ", true, {}, {}},
        {UpperLobe, "Upper lobe of left lung", true, {}, {}},
        {RightLung, "Right lung", true, {}, {}},
        {LeftKidney, "Left kidney", true, {}, {}},
    };
    // Filler up to a thousand index names, of mixed case, none with "heart".
    for (std::int32_t i = 0; records.size() + 6 < 1000; ++i)
        records.push_back({FillerUid + i, (i % 2 ? "VERTEBRA segment " : "vertebra Segment ") + String(i), i % 10 != 3,
                           {}, {}});
    return records;
}

inline const ElementManager::SearchIndex& FixtureIndex() {
    static const ElementManager::SearchIndex index = searchtest::MakeIndex(FixtureRecords());
    return index;
}

inline const SearchNameTable& FixtureTable() {
    static const SearchNameTable table(FixtureIndex());
    return table;
}

// A structure of the fixture, the index made first when it is not yet.
inline Element* FixtureElement(std::int32_t uid) {
    FixtureIndex();
    return Element::Find(uid);
}

}  // namespace searchtest
