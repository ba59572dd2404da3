#pragma once
// A process-wide map from a UID to the study or series that registered it,
// under a lock of its own. Its size is the study or series count of the
// patient browser's title, over every tree of the program.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"

template <class Node>
class DicomNodeRegistry {
public:
    // Registering a UID again points it at the newer node.
    void Register(const String& uid, const std::weak_ptr<Node>& node) {
        std::lock_guard guard(lock);
        nodes[uid] = node;
    }
    // Whichever node the entry points to: a UID filed into two trees has one
    // entry, and the first of them to go takes it along.
    void Erase(const String& uid) {
        std::lock_guard guard(lock);
        nodes.erase(uid);
    }
    std::shared_ptr<Node> Find(const String& uid) const {
        std::lock_guard guard(lock);
        const auto found = nodes.find(uid);
        return found == nodes.end() ? nullptr : found->second.lock();
    }
    std::size_t Size() const {
        std::lock_guard guard(lock);
        return nodes.size();
    }

private:
    mutable std::mutex lock;
    std::map<String, std::weak_ptr<Node>> nodes;
};
