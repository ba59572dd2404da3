#pragma once
// What the save and load forms share about the kinds of file they handle: a
// kind's row data, the base name a chosen path gives, the lists of paths
// that worked and failed, and the filter their dialogs offer.
//
// Threads: a kind's checked flag is bound to a check box, which the mouse
// input thread writes while the dialog's callback may read it on the OpenGL
// worker, so it is read whole through an atomic reference.
#include <optional>
#include <vector>

#include "foundation/text/String.h"

// One kind of file of a piece of work: shown as a ticked or unticked row,
// written or read as base name + extension.
struct FileType {
    bool checked = true;
    String name;
    String description;
    String extension;  // dot included: ".draw"

    bool IsChecked();
};

// The base name of a chosen path: the path without the extension of the
// first checked type (in registration order) that ends it; none when no
// checked type's extension ends the path. Only the end counts, so a folder
// named like an extension ("C:\old.draw\case1") is never cut.
std::optional<String> BaseNameOf(const String& path, const std::vector<FileType*>& types);

// The path without `ending` where it ends so, byte-exact; otherwise the
// path unchanged. Only the end counts, for the reason above.
String WithoutEnding(const String& path, const String& ending);

// The full paths that succeeded and failed, each list joined with ", ".
struct FileOutcomes {
    String succeeded;
    String failed;

    void Add(const String& path, bool ok);
};

// Calls `call` with base name + extension of every checked type, in order,
// and lists each path by its result.
template <typename Type, typename Call>
FileOutcomes CallCheckedTypes(const std::vector<Type>& types, const String& baseName, Call call) {
    FileOutcomes outcomes;
    for (const Type& type : types) {
        if (!type->IsChecked()) continue;
        const String path = baseName + type->extension;
        outcomes.Add(path, call(*type, path));
    }
    return outcomes;
}

// Plain pointers to the types, for BaseNameOf.
template <typename Type>
std::vector<FileType*> FileTypeList(const std::vector<Type>& types) {
    std::vector<FileType*> list;
    list.reserve(types.size());
    for (const Type& type : types) list.push_back(type.get());
    return list;
}

// Whether any type is checked.
bool AnyChecked(const std::vector<FileType*>& types);

// "All Files (*.*)", NUL, "*.*", NUL, NUL, NUL: 22 characters.
String AllFilesFilter();

// Shows a message with the OK button on the program's message box, when
// there is one.
void ShowFileMessage(const String& caption, const String& text);
