#pragma once
// Lists of records in the presentation documents: a list element carries a
// "Count" attribute and one child element per record.
//
// Record readers take a cursor, the element read last (null before the
// first call): the first call reads the parent's first child of the
// record's name, each further call the next sibling element whatever its
// name.
#include <tinyxml2.h>

#include <utility>
#include <vector>

#include "foundation/text/String.h"

// The element a record reader handles next; the cursor moves to it, and is
// null when there is none.
inline const tinyxml2::XMLElement* NextXmlRecord(const tinyxml2::XMLElement* parent,
                                                 const tinyxml2::XMLElement*& cursor, const char* name) {
    cursor = cursor ? cursor->NextSiblingElement() : parent->FirstChildElement(name);
    return cursor;
}

// "Count" and then write(record, document, list) for each record in order.
// False when there is no list element or a record could not be written.
template <class Record, class WriteRecord>
bool WriteCountedRecords(const std::vector<Record>& records, tinyxml2::XMLDocument& document,
                         tinyxml2::XMLElement* list, WriteRecord write) {
    if (!list) return false;
    list->SetAttribute("Count", String(static_cast<unsigned long long>(records.size())).c_str());
    for (const Record& record : records)
        if (!write(record, document, list)) return false;
    return true;
}

// Up to "Count" records (a missing or malformed count is 0), each starting
// from `defaults` and filled by read(record, list, cursor), appended
// whatever the reader returned: a record whose element lacks a part keeps
// what was read. The count comes from the document, so reading stops at the
// last child element: a forged count appends no more records than are
// present.
template <class Record, class ReadRecord>
void ReadCountedRecords(std::vector<Record>& records, const tinyxml2::XMLElement* list, const Record& defaults,
                        ReadRecord read) {
    if (!list) return;
    const int count = String(list->Attribute("Count")).ToInt();
    const tinyxml2::XMLElement* cursor = nullptr;
    for (int i = 0; i < count; ++i) {
        const tinyxml2::XMLElement* previous = cursor;
        Record record = defaults;
        static_cast<void>(read(record, list, cursor));
        // The reader found no further element: the list ends here.
        if (!cursor || cursor == previous) return;
        records.push_back(std::move(record));
    }
}
