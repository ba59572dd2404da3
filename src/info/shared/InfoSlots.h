#pragma once
// What the forms of this area and the document reach of each other without
// knowing the classes that fill them: the slots of this area's forms and
// the document's operations they call. The document sits above this area;
// the makers of the forms' rows in its start-up table fill the slots and
// the hooks. The main thread sets a slot once; any thread reads it and
// first tests that it is set.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/text/String.h"
#include "gui/root/ControlSlot.h"

class HierarchyNode;
class Menu;

// The hypertext form ("HTMLForm"); HasHTMLForm tells whether it is set.
extern ControlSlot TheHTMLForm;
// The information form ("InfoForm") around the structure tree; the tree
// lays it out again after each build of its rows.
extern ControlSlot TheInfoForm;

// The document's operations. All empty while there is no document (before
// the agreement is accepted): then the forms do without them.
struct InfoHooks {
    // GLDocument::SetSelectedElement: the structure's page is asked for and
    // the selection announced. Any thread.
    std::function<void(std::int32_t uid)> setSelectedElement;
    // The document's page-text signal with a page the program wrote itself.
    std::function<void(const String& page)> announceProgramPage;
    // The document's tumour-mode fields: the data orientation (-1 for
    // none), the global risk uid and the target uid.
    struct TumorMode {
        std::int32_t orientation = -1;
        std::int32_t riskUid = 0;
        std::int32_t targetUid = -1;
    };
    std::function<TumorMode()> tumorMode;
    // Centres the scene on a structure when the scene controller and its
    // body area exist (BodyArea::GoToElement).
    std::function<void(std::int32_t uid)> goToElement;
    // GLDocument::MakeElementMenu for a tree node with a structure; empty
    // when the document makes none.
    std::function<std::shared_ptr<Menu>(HierarchyNode* node)> makeElementMenu;
};

// A copy of the hooks. Any thread.
InfoHooks GetInfoHooks();
// Replaces the hooks; the document's row makers set them, tests too.
void SetInfoHooks(InfoHooks hooks);
// Whether a document is there to call: the hooks are set.
bool HasInfoDocument();

// "--no-infoform": the information form and its tree stay out of the way.
// The command line sets it once at start-up; any thread reads it.
void SetInfoFormDisabled(bool disabled);
bool IsInfoFormDisabled();
