#pragma once
// What the element loader does to the registry as a whole: reading the
// element table into it under its lock, walking it in registry order, and
// rebuilding the mesh list. Registry order is the hash map's iteration order;
// it is stable while no element is entered.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Element;

namespace elementtable {

// Holds the registry lock: Element::Find and FindOrCreate on other threads
// wait until it is released.
std::unique_lock<std::mutex> LockRegistry();

// The caller holds LockRegistry. An unknown key enters the record as it is;
// a known key keeps its element, which takes the record's table fields in
// place, so every pointer held to it stays valid.
void EnterLocked(std::int32_t key, std::unique_ptr<Element> record);

// Every registered element in registry order; the caller holds LockRegistry.
std::vector<Element*> ElementsLocked();
// The same, taking the registry lock for the copy.
std::vector<Element*> Elements();

// The mesh list becomes every registered element that carries a mesh, in
// registry order. No two element locks are held at once: the registry is
// copied, the meshes are looked at, then the list is replaced.
void RebuildMeshList();
// Empties the mesh list.
void ClearMeshList();

}  // namespace elementtable
