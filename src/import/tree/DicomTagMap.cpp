/*
 * Keeps a node's attribute texts under one recursive lock and hands them out as copies.
 */
#include "import/tree/DicomTagMap.h"

#include "import/dicom/DicomText.h"

String DicomTagMap::Get(DicomTag tag) const {
    std::lock_guard guard(lock);
    const auto found = texts.find(tag);
    return found == texts.end() ? String() : found->second;
}

String DicomTagMap::GetOr(DicomTag tag, const std::function<std::optional<String>()>& fallback) {
    std::lock_guard guard(lock);
    const auto found = texts.find(tag);
    if (found != texts.end()) return found->second;
    // A tag stored with an empty text counts as found and never gets here. An empty optional is
    // not stored, so the next call asks again.
    std::optional<String> answer = fallback();
    if (!answer) return String();
    texts[tag] = *answer;
    return *answer;
}

void DicomTagMap::Set(DicomTag tag, const String& text) {
    std::lock_guard guard(lock);
    texts[tag] = text;
}

void DicomTagMap::CopyFrom(DcmItem& dataset, std::span<const DicomTag> tags) {
    // One hold for all tags, so no reader sees half of them replaced.
    std::lock_guard guard(lock);
    for (const DicomTag tag : tags) texts[tag] = DicomTagString(dataset, tag);
}
