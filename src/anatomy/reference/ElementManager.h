#pragma once
// Brings the reference anatomy's structures into the process: reads the
// element table ("\Viewer\Data\Elements.ykd") into the element registry and
// the search index, loads one body area's meshes from its mesh archive on a
// pool of threads and attaches them, releases them again when the body area
// changes, keeps the named groups that want to be listed, and clears the
// groups' view caches whenever the elements' display state changes.
//
// One manager per process, made by the first of Initialize, Get,
// LoadBodyAreaElements, GetGroups, RegisterGroup and UnregisterGroup; making
// it reads the element table. Lock order: registry lock, then search-name
// lock; no other lock is held while the pool's jobs are waited for.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "volume/elements/ElementGroupMap.h"

class Element;
class ElementGroup;
class ProgressIndicator;

// The working directory + "\Viewer\Data\Elements.ykd".
String ElementsPath();
// The working directory + "\Viewer\Data\Y" + number + ".zip.tiny".
String BodyAreaElementsPath(std::int32_t number);

class ElementManager {
public:
    using SearchNames = std::multimap<std::int32_t, String>;
    // Ordered byte-wise; an element may stand under several names.
    using SearchIndex = std::multimap<String, Element*>;

    // The manager, made (and the element table read) on first use.
    static ElementManager& Get();

    // Makes the manager when missing and connects, once per process: the
    // element state changed signal to the highlight, visibility and
    // selection changed signals, and ClearGroupMaps to the element state
    // changed signal. The document's start-up task calls it on the
    // background worker.
    static void Initialize();

    // Reads the element table into the registry: an unknown key enters its
    // record, a known one keeps its element and takes the record's fields
    // (groups, volumes and tools hold those elements); within the file the
    // first record of a key wins. Then the search-name table, and the search
    // index gains (name -> element) for every pair whose uid the registry
    // knows; the index is never emptied. A missing, empty or unsound file
    // (logged as the reference-data files are) changes nothing. The registry
    // lock is held throughout, so Element::Find elsewhere waits for the
    // table.
    void LoadElements(const String& path = ElementsPath());

    // Loads a body-area mesh archive: one thread decrypts and inflates it,
    // a pool parses each record's mesh, attaches it to its element (kind 1)
    // and adds the element to the group without a signal. A record without
    // points logs "Object " + uid + " Missing Structure"; one for a uid the
    // registry lacks is skipped. Progress: total 3 per record, one step per
    // record read, one per known uid, one per attach. The mesh list is then
    // rebuilt in registry order. False, before any thread starts, for a
    // missing or empty file; false too when the archive is damaged or cut
    // short, keeping the meshes attached before the damage. Calls on the
    // OpenGL worker; the pool ends before it returns.
    static bool LoadBodyAreaElements(ElementGroup* group, ProgressIndicator& progress, const String& path);
    // Hides every element, clears the highlights (with the signal), releases
    // every element's meshes on a pool (progress: one per element) and
    // empties the mesh list.
    static void UnloadElements(ProgressIndicator& progress);

    static void RegisterGroup(const String& name, ElementGroup* group);
    static void UnregisterGroup(const String& name);
    static elementgroups::GroupMap GetGroups();
    // Empties the view cache of every listed group.
    static void ClearGroupMaps();

    SearchNames GetSearchNames() const;
    SearchIndex GetSearchIndex() const;
    // The index's entry count; as the index only grows, a change of it
    // tells a cache of the index to be made again.
    std::size_t GetSearchIndexSize() const;

private:
    ElementManager();

    mutable std::mutex searchNameLock;
    SearchNames searchNames;
    SearchIndex searchIndex;
};
