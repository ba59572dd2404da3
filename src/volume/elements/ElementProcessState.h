#pragma once
// The process-wide element state behind Element, for the few files that
// implement the class. One instance, made on first use with its lists and
// registry prepared for Element::ListCapacity elements, so that loading a
// body area never reallocates them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/text/String.h"
#include "volume/elements/Element.h"

struct ElementProcessState {
    ElementProcessState();

    // Elements are never freed while the process runs; each is a heap object
    // of its own so that pointers stay valid when the map grows. The lock
    // also guards every element's name, parent uid and table fields.
    std::mutex registryLock;
    std::unordered_map<std::int32_t, std::unique_ptr<Element>> registry;

    std::atomic<std::int32_t> nextCustomUid{Element::FirstCustomUid};

    // Guards the meshes of every element; drawing holds it across a pass and
    // calls the getters inside it.
    std::recursive_mutex meshLock;

    std::mutex meshListLock;
    std::vector<Element*> meshList;

    std::mutex shownListLock;
    std::vector<Element*> shownList;

    std::mutex highlightTextLock;
    String highlightText;

    // Recursive: Highlight emits while it holds it, and a slot on the same
    // thread may read or change the highlights.
    std::recursive_mutex highlightListLock;
    std::vector<Element*> highlightList;
    std::atomic<double> highlightTime{0};

    std::mutex selectionLock;
    std::vector<Element*> selectionList;

    // Recursive: billboard operations call one another.
    std::recursive_mutex billboardLock;
};

ElementProcessState& ElementState();

// Sorts a list of elements by address and drops the repeats.
void SortUniqueElements(std::vector<Element*>& list);
