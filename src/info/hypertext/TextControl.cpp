/*
 * Composes the program's own page texts and turns page texts into columns of controls. Storing a
 * text and building its rows are separate steps: SetPage and SetText store and announce it, and
 * rows appear once BuildFromText is handed a text. BuildFromText reads each line into a PageLine,
 * makes the control for its kind and adds the finished list in one go. pageLock_ covers only the
 * stored text; row building has its own lock.
 */
#include "info/hypertext/TextControl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/HR.h"
#include "gui/widgets/PictureControl.h"
#include "info/hypertext/HTMLForm.h"
#include "info/hypertext/PageLine.h"
#include "info/hypertext/PageRows.h"
#include "info/shared/InfoSlots.h"
#include "volume/elements/Element.h"

namespace {

constexpr int PictureLeft = 30;

// Lines 1 to 4 of both pages; the link's "<BR>" lies after its closing
// characters and is never read.
String PageHead(std::int32_t uid) { return "Name\n\t<{" + String(uid) + "}><BR>\n<HR>\n\n"; }

// The name of the registry record of that uid, made when absent: an unknown
// uid gives an empty name.
String StructureName(std::int32_t uid) { return Element::FindOrCreate(uid)->GetName(); }

// Zero while there is no default font, so a rule made then has no height.
std::int32_t LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

}  // namespace

// For uid 42 the lines are the word Name, a tab with the link to 42, the rule, an empty line and
// then the message.
String WaitingPageText(std::int32_t uid) {
    return PageHead(uid) + "Please wait while we retrieve the information you requested. \n\n";
}

String UnavailablePageText(std::int32_t uid) {
    return PageHead(uid) +
           "We apologize, but the information you requested could not be retrieved. Please select the structure "
           "again to try once more. \n\n";
}

String RefusalPageText(std::int32_t uid) {
    return PageHead(uid) +
           "We apologize, but this information is only available if you have the required permissions. \n\n";
}

TextControl::TextControl(String name, int top, int left, int width, int height)
    : VerticalControlGroup(std::move(name), top, left, width, height, false), pageWidth(width) {
    Relayout();
}

void TextControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    // With a page width of 400, a request for 250 becomes 400 and one for 600 stays. The explicit
    // int is needed because pageWidth is an atomic, so the two argument types differ.
    VerticalControlGroup::SetBounds(topValue, leftValue, std::max<int>(widthValue, pageWidth), heightValue);
}

TextControl::~TextControl() = default;

String TextControl::GetPageText() {
    std::lock_guard hold(pageLock_);
    return pageText_;
}

void TextControl::SetPage(std::int32_t uid) {
    const bool hasDocument = HasInfoDocument();
    const String page = hasDocument ? WaitingPageText(uid) : RefusalPageText(uid);
    {
        // Held for the assignment only: the title and the hook below run unlocked, so a listener
        // may call GetPageText without a deadlock.
        std::lock_guard hold(pageLock_);
        pageText_ = page;
    }
    currentUid = uid;
    if (const std::shared_ptr<HTMLForm> form = GetHTMLForm()) {
        // An empty name leaves the form's earlier title standing.
        if (const String name = StructureName(uid); !name.empty()) form->SetTitle(name);
    }
    if (const auto announce = GetInfoHooks().announceProgramPage) announce(page);
}

void TextControl::SetText(String text, String) {
    // Unlike SetPage, which leaves the old rows until the next build, this drops them at once. The
    // uid of -1 then says that the text belongs to no structure.
    ClearChildren();
    currentUid = -1;
    {
        std::lock_guard hold(pageLock_);
        pageText_ = text;
    }
    if (const auto announce = GetInfoHooks().announceProgramPage) announce(text);
}

// A refusal is logged and returned as an empty string, which BuildFromText takes as nothing to
// load while it still adds the picture's row. A name that passes is joined to the working
// directory with a backslash.
String TextControl::PicturePath(const String& inner, bool byName, PageTextOrigin origin) {
    const bool fromServer = origin == PageTextOrigin::Server;
    if (byName && fromServer && !IsConfinedPictureName(inner)) {
        Log("Refused a page picture outside the working directory: " + inner);
        return String();
    }
    if (!byName && fromServer) {
        Log("Refused a page picture given by path: " + inner);
        return String();
    }
    // Only a regular file loads (FileExists, which the texture manager asks
    // first): a FIFO or a device would block the main thread's read.
    return byName ? String(WorkingDirectory + "\\" + inner) : inner;
}

void TextControl::BuildFromText(const String& text, PageTextOrigin origin) {
    // One build at a time for every text control: two never interleave
    // their rows.
    static std::mutex buildLock;
    std::lock_guard hold(buildLock);
    ClearChildren();

    // Read once, so the rules and pictures of one build share a width even if pageWidth changes
    // meanwhile.
    const int rowWidth = pageWidth;
    std::vector<ControlPtr> items;
    for (const String& line : SplitPageLines(text)) {
        const PageLine row = ReadPageLine(line);
        switch (row.kind) {
        case PageRowKind::StructureLink: {
            const auto link = std::make_shared<ElementLink>(row.uid);
            // The link is a row even when it stays empty.
            items.push_back(link);
            const String label = row.labelFromName ? StructureName(row.uid) : row.text;
            // This continue moves on to the next line of the page, so an unnamed link gets no
            // spacer after it, while the other cases break and reach the one below.
            if (label.empty()) continue;
            // "Liver" becomes a tab and "Liver"; a label that already starts with a tab is kept.
            // Reading label[0] relies on the empty case having left above.
            link->SetText(label[0] == '\t' ? label : String("\t" + label));
            break;
        }
        case PageRowKind::WebLink: {
            const auto link = std::make_shared<URLLink>(row.address);
            link->SetText(row.text);
            items.push_back(link);
            break;
        }
        case PageRowKind::PictureByName:
        case PageRowKind::PictureByPath: {
            const auto picture =
                std::make_shared<PictureControl>("PictureControl", 0, PictureLeft, rowWidth, rowWidth);
            picture->fit = true;
            picture->noEnlarge = true;
            const String path = PicturePath(row.picture, row.kind == PageRowKind::PictureByName, origin);
            // The result is dropped on purpose: a picture that does not load leaves its row in
            // place and the build goes on.
            if (!path.empty()) static_cast<void>(picture->SetImage(path));
            items.push_back(std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, picture));
            break;
        }
        case PageRowKind::Rule:
            // Integer division: a line height of 17 gives a rule 8 high.
            items.push_back(std::make_shared<HR>("HR", 0, 0, rowWidth, LineHeight() / 2));
            break;
        case PageRowKind::Text: {
            const auto info = std::make_shared<TextInfo>();
            info->SetText(row.text);
            info->highlightColor = Color(255, 255, 255, 255);
            items.push_back(info);
            break;
        }
        }
        items.push_back(TinySpacer);
    }
    // One layout pass for the whole page.
    if (!items.empty()) AddItems(items);

    // Needed even when no row was added, because ClearChildren has already changed the column.
    if (const std::shared_ptr<HTMLForm> form = GetHTMLForm()) form->Relayout();
}
