#pragma once
// The attribute texts a tree node keeps, copied from its first file, ordered
// by tag, with the node's recursive tag lock.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"

class DcmItem;

class DicomTagMap {
public:
    // The stored text; empty when the tag is not in the map.
    String Get(DicomTag tag) const;
    // The stored text, or else what `fallback` answers, stored unless it
    // answers nothing. The lock is held throughout, so the answer is looked
    // up once.
    String GetOr(DicomTag tag, const std::function<std::optional<String>()>& fallback);
    void Set(DicomTag tag, const String& text);
    // Stores the whole-value text of each tag of `dataset`, absent ones as
    // the empty text.
    void CopyFrom(DcmItem& dataset, std::span<const DicomTag> tags);

private:
    mutable std::recursive_mutex lock;
    std::map<DicomTag, String> texts;
};
