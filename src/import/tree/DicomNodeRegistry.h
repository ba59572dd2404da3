#pragma once
// A process-wide map from a UID to the study or series that registered it,
// under a lock of its own. Its size is the study or series count of the
// patient browser's title, over every tree of the program.
#include <cstddef>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"

template <class Node>
class DicomNodeRegistry {
public:
    // A UID registered again (the same study filed into two trees, or a node
    // made by two filing threads of which one is dropped) finds the newest
    // node still alive.
    void Register(const String& uid, const std::weak_ptr<Node>& node) {
        std::lock_guard guard(lock);
        nodes[uid].push_back(node);
    }
    // Forgets `node` (from its destructor, where it has expired); the UID
    // goes when no node holds it any more, so dropping one twin leaves the
    // other counted.
    void Erase(const String& uid, const std::weak_ptr<Node>& node) {
        std::lock_guard guard(lock);
        const auto found = nodes.find(uid);
        if (found == nodes.end()) return;
        std::erase_if(found->second, [&node](const std::weak_ptr<Node>& entry) {
            return entry.expired() || (!entry.owner_before(node) && !node.owner_before(entry));
        });
        if (found->second.empty()) nodes.erase(found);
    }
    std::shared_ptr<Node> Find(const String& uid) const {
        std::lock_guard guard(lock);
        const auto found = nodes.find(uid);
        if (found == nodes.end()) return nullptr;
        for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry)
            if (std::shared_ptr<Node> node = entry->lock()) return node;
        return nullptr;
    }
    std::size_t Size() const {
        std::lock_guard guard(lock);
        return nodes.size();
    }

private:
    mutable std::mutex lock;
    std::map<String, std::vector<std::weak_ptr<Node>>> nodes;
};
