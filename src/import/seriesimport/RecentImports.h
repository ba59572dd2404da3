#pragma once
// The series imported lately: series key (ImportDicomSeries::GetSeriesKey)
// to the time of its last import, in whole seconds since 1970, kept in
// "Recents.xml" in the working directory. The list is read when first
// needed and empty, and written back after every addition.
//
// Threads: any. One re-entrant lock of the list's own guards every read,
// addition, load and save; nothing else is called under it but the file
// reading and writing and the log.
#include <cstdint>
#include <functional>
#include <map>

#include "foundation/text/String.h"

class RecentImports {
public:
    // Keys in byte order.
    using Entries = std::map<String, std::int64_t>;
    // Seconds since 1970 now; the system clock unless a test sets another.
    using Clock = std::function<std::int64_t()>;

    // Loads the file when the list is empty, sets the key's time to now and
    // saves the file.
    static void Add(const String& key);
    // Every entry by time, oldest first, equal times in key order; loads the
    // file first when the list is empty.
    static std::multimap<std::int64_t, String> GetByTime();
    // Reads "Recents.xml" into the list; a file that cannot be parsed
    // leaves the list as it is and is moved aside ("Recents.xml.bad-" and
    // the time) with a log line, so the next save does not write over it.
    static void Load();
    // Writes the whole list to "Recents.xml" (folders made when missing),
    // through a temporary file, so an interrupted write leaves the earlier
    // list in place. A failed write is not reported.
    static void Save();

    // The file's path: the working directory + "\Recents.xml".
    static String GetPath();
    // A copy of the list as it stands, without loading.
    static Entries GetEntries();
    // Empties the list in memory (the file stays), so the next use reads
    // the file again.
    static void Forget();
    // An empty clock restores the system clock.
    static void SetClock(Clock clock);

    // The document's reading and writing, apart from the file: the entries
    // of a "Recents.xml" text (false when it cannot be parsed, `entries`
    // then untouched and `reason`, when given, saying where and why; read
    // items are set into `entries`), and the text of the entries.
    static bool ParseDocument(const char* text, std::size_t length, Entries& entries, String* reason = nullptr);
    static std::string WriteDocument(const Entries& entries);
};
