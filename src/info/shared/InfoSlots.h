#pragma once
// What the forms of this area and the document reach of each other without
// knowing the classes that fill them: the slots of this area's forms and
// the document's operations they call. The document sits above this area;
// the makers of the forms' rows in its start-up table fill the slots and
// the hooks. The main thread sets a slot once; any thread reads it and
// first tests that it is set.
#include <cstdint>
#include <functional>

#include "foundation/text/String.h"
#include "gui/root/ControlSlot.h"

// The hypertext form ("HTMLForm"); HasHTMLForm tells whether it is set.
extern ControlSlot TheHTMLForm;

// The document's operations. All empty while there is no document (before
// the agreement is accepted): then the forms do without them.
struct InfoHooks {
    // GLDocument::SetSelectedElement: the structure's page is asked for and
    // the selection announced. Any thread.
    std::function<void(std::int32_t uid)> setSelectedElement;
    // The document's page-text signal with a page the program wrote itself.
    std::function<void(const String& page)> announceProgramPage;
};

// A copy of the hooks. Any thread.
InfoHooks GetInfoHooks();
// Replaces the hooks; the document's row makers set them, tests too.
void SetInfoHooks(InfoHooks hooks);
// Whether a document is there to call: the hooks are set.
bool HasInfoDocument();
