/*
 * Strips a ticked type's extension from a chosen path, collects per-file results as text and shows
 * messages, reading the ticks afresh at each call.
 */
#include "gui/files/FileTypes.h"

#include <atomic>

#include "gui/forms/MessageBoxForm.h"

bool FileType::IsChecked() { return std::atomic_ref<bool>(checked).load(); }

std::optional<String> BaseNameOf(const String& path, const std::vector<FileType*>& types) {
    for (FileType* type : types) {
        if (type->IsChecked() && path.EndsWith(type->extension)) return WithoutEnding(path, type->extension);
    }
    return std::nullopt;
}

String WithoutEnding(const String& path, const String& ending) {
    if (!path.EndsWith(ending)) return path;
    // For "case1.draw" and ".draw" this keeps 10 - 5 = 5 characters: "case1".
    return path.Substring(0, path.size() - ending.size());
}

void FileOutcomes::Add(const String& path, bool ok) {
    String& list = ok ? succeeded : failed;
    if (!list.empty()) list += ", ";
    list += path;
}

bool AnyChecked(const std::vector<FileType*>& types) {
    for (FileType* type : types)
        if (type->IsChecked()) return true;
    return false;
}

String AllFilesFilter() {
    static const char kFilter[] = "All Files (*.*)\0*.*\0\0\0";
    // The length is passed because the text holds NULs; sizeof counts 23 with the literal's own
    // closing NUL, so one is taken off.
    return String(sizeof kFilter - 1, kFilter);
}

void ShowFileMessage(const String& caption, const String& text) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(caption, text);
}
