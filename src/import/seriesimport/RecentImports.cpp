/*
 * Keeps the last import time of each series key in one process-wide map and mirrors it to an XML
 * file. Add and GetByTime load the file when the map is empty, and Add then rewrites the whole
 * file. ParseDocument and WriteDocument convert between text and entries without touching the file
 * or the lock. The map and the clock are reached only under one lock, which is recursive because
 * Add and GetByTime call Load, and Add calls Save, while holding it.
 */
#include "import/seriesimport/RecentImports.h"

#include <tinyxml2.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/text/XmlErrorText.h"
#include "foundation/paths/Paths.h"
#include "foundation/files/FileReplacement.h"
#include "volume/set/CountedXmlList.h"

namespace {

std::recursive_mutex& ListLock() {
    static std::recursive_mutex lock;
    return lock;
}

RecentImports::Entries& List() {
    static RecentImports::Entries entries;
    return entries;
}

std::int64_t SystemSeconds() {
    // 100-nanosecond units since 1970, whole seconds of them.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
        std::chrono::system_clock::now().time_since_epoch());
    // The division drops the part of a second: 15999999 units make 1.
    return ticks.count() / 10000000;
}

RecentImports::Clock& CurrentClock() {
    static RecentImports::Clock clock = SystemSeconds;
    return clock;
}

struct Item {
    String key;
    std::int64_t time = 0;
};

// The first white-space-delimited word; empty for a missing attribute.
String FirstWord(const char* text) {
    if (!text) return {};
    std::istringstream words{std::string(text)};
    std::string word;
    // Leading white space is skipped and reading stops at the next, so "AB CD" gives "AB" and a
    // text of blanks gives an empty word.
    words >> word;
    return String(word);
}

// A decimal 64-bit number from the start of the text; 0 when there is none.
std::int64_t Seconds(const char* text) {
    if (!text) return 0;
    const std::string digits(text);
    std::int64_t value = 0;
    // On failure, overflow included, from_chars leaves the value alone, so the 0 set above stands.
    // It skips no leading blanks, so " 12" gives 0, while "12x" gives 12.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

}  // namespace

String RecentImports::GetPath() { return WorkingDirectory + "\\Recents.xml"; }

bool RecentImports::ParseDocument(const char* text, std::size_t length, Entries& entries, String* reason) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        if (reason)
            *reason = XmlErrorText(document);
        return false;
    }
    std::vector<Item> items;
    // Each element is read once: a count above the items present ends at
    // the last of them.
    ReadCountedRecords(items, document.FirstChildElement("Root"), Item{},
                       [](Item& item, const tinyxml2::XMLElement* root, const tinyxml2::XMLElement*& cursor) {
                           const tinyxml2::XMLElement* element = NextXmlRecord(root, cursor, "Item");
                           if (!element) return false;
                           item.key = FirstWord(element->Attribute("A"));
                           item.time = Seconds(element->Attribute("B"));
                           return true;
                       });
    // The items are merged only after the whole text was parsed. Of two items with the same key
    // the later one's time wins, and keys that only the map has are kept.
    for (const Item& item : items) entries[item.key] = item.time;
    return true;
}

std::string RecentImports::WriteDocument(const Entries& entries) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    root->SetAttribute("Count", String(static_cast<unsigned long long>(entries.size())).c_str());
    for (const auto& [key, time] : entries) {
        tinyxml2::XMLElement* item = document.NewElement("Item");
        item->SetAttribute("A", key.c_str());
        item->SetAttribute("B", String(static_cast<long long>(time)).c_str());
        root->InsertEndChild(item);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The printer's size counts the closing zero: a text of 120 characters reports 121, and 120
    // are taken. The test keeps a size of 0 from going below zero.
    return std::string(printer.CStr(), std::size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

void RecentImports::Load() {
    std::lock_guard hold(ListLock());
    const std::vector<std::uint8_t> bytes = ReadFileBytes(GetPath());
    // Without bytes there is nothing to parse and nothing worth moving aside, so the list stays as
    // it is.
    if (bytes.empty()) return;
    String reason;
    // The file is merged into the list as it stands: a key in both takes the file's time.
    if (ParseDocument(reinterpret_cast<const char*>(bytes.data()), bytes.size(), List(), &reason)) return;
    // The next addition writes the file: the list it could not read is moved
    // aside first, so that the user still has it.
    const String path = GetPath();
    const std::optional<String> aside = MoveFileAside(path);
    Log("Unable to read " + path + " (" + reason + "), " +
        (aside ? "moved it to " + *aside : String("and could not move it aside")));
}

void RecentImports::Save() {
    std::lock_guard hold(ListLock());
    const String path = GetPath();
    const std::string text = WriteDocument(List());
    MakeDirectoryPath(path);
    if (ReplaceFile(path, [&](const String& temporary) { return WriteFileText(temporary, text); }))
        Log("Saved Recent Import Information");
}

void RecentImports::Add(const String& key) {
    std::lock_guard hold(ListLock());
    // Loading has to come before the new entry is set. Afterwards the list would no longer be
    // empty, the file would not be read, and Save would write over its older entries.
    if (List().empty()) Load();
    // The index adds a new key or overwrites the time of a known one, so a series imported again
    // still has a single entry.
    List()[key] = CurrentClock()();
    Save();
}

std::multimap<std::int64_t, String> RecentImports::GetByTime() {
    std::lock_guard hold(ListLock());
    if (List().empty()) Load();
    std::multimap<std::int64_t, String> byTime;
    // Inserted in key order; a multimap keeps equal times in insertion order.
    for (const auto& [key, time] : List()) byTime.emplace(time, key);
    return byTime;
}

RecentImports::Entries RecentImports::GetEntries() {
    std::lock_guard hold(ListLock());
    // The copy is made while the lock is still held, so no addition can change the map halfway
    // through.
    return List();
}

void RecentImports::Forget() {
    std::lock_guard hold(ListLock());
    List().clear();
}

void RecentImports::SetClock(Clock clock) {
    std::lock_guard hold(ListLock());
    // Calling an empty std::function throws, so Add must never find one here.
    CurrentClock() = clock ? std::move(clock) : Clock(SystemSeconds);
}
