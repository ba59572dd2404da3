/*
 * Builds the form around the tree and carries the user's view between scene, tree and file. The
 * Save and Load buttons only show the shared forms; the file work is done by handlers that the
 * constructor registers with them. Saving has the scene controller and then the tree write under
 * one root before the file is touched. Loading parses first, clears the view if asked, then reads
 * in the same order. Title text set on other threads waits under titleLock_ until OnUpdate puts it
 * in the caption.
 */
#include "info/infoform/InfoForm.h"

#include <tinyxml2.h>

#include <utility>

#include "anatomy/reference/HierarchyNode.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/TimeStamp.h"
#include "gl/window/WindowState.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "info/hierarchy/HierarchyControl.h"
#include "info/hierarchy/NodeFlags.h"
#include "info/infoform/InfoDocument.h"
#include "info/shared/InfoSlots.h"
#include "platform/report/SystemReport.h"
#include "volume/data/XmlFileReplacement.h"
#include "volume/elements/ElementSignals.h"

namespace {

// The size follows the line height u: with 20 a button is 80 wide and 60 high. The one picture
// number serves for both picture arguments.
std::shared_ptr<PictureButton> InfoButton(const char* name, int picture, const char* caption, const char* tooltip,
                                          int u) {
    auto button = std::make_shared<PictureButton>(name, 0, 0, u * 4, u * 3, picture, picture, caption);
    button->SetTooltip(tooltip);
    return button;
}

// Shows a shared form in front, when the program has it.
template <typename SharedForm>
void ShowShared(const std::shared_ptr<SharedForm>& form) {
    if (form) form->Show(true);
}

}  // namespace

InfoForm::InfoForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    SetTitle("Info");
    const int u = DefaultFont ? DefaultFont->GetLineHeight() : 0;

    infoList = std::make_shared<HierarchyControl>("InfoList", widthValue, heightValue);
    tumorScroll = std::make_shared<ScrollingControl>("TumorScroll", 0, 0, ScrollWidth, heightValue);
    tumorScroll->SetContent(infoList);

    clearButton = InfoButton("ButtonClear", ClearPicture, "Clear", "Clears all enabled items in the hierarchy.", u);
    saveButton = InfoButton("SaveButton", SavePicture, "Save", "Saves the current info panel for later.", u);
    loadButton = InfoButton("ButtonLoad", LoadPicture, "Load", "Loads the current info panel from a file.", u);
    // The connection is scoped and ends with the form. connections_ is the last member declared
    // and so the first destroyed, which cuts this slot off before infoList goes.
    connections_.emplace_back(clearButton->click.connect([this](std::shared_ptr<Button>) {
        infoList->HideStructures();
    }));
    connections_.emplace_back(saveButton->click.connect([](std::shared_ptr<Button>) {
        Log("Info Save Button Hit");
        ShowShared(TheSaveForm);
    }));
    connections_.emplace_back(loadButton->click.connect([](std::shared_ptr<Button>) {
        Log("Info Load Button Hit");
        ShowShared(TheLoadForm);
    }));

    // infoList has to exist by now, since LoadHierarchy uses it without a test.
    LoadHierarchy(0);

    auto buttons = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item :
         {ControlPtr(clearButton), QuadSpacer, ControlPtr(saveButton), DefaultSpacer, ControlPtr(loadButton)})
        buttons->AddChild(item);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(buttons);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(tumorScroll));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();

    SetAutoHideEdge(GL::FullScreen ? EdgeRight : EdgeNone, true);

    // Registration happens once, here, so the shared save and load forms must exist before this
    // form is made. An absent one is skipped silently.
    if (const std::shared_ptr<SaveForm> save = TheSaveForm)
        save->AddSaveType("Hierarchy", "This saves the currently visible objects to a file.", InfoExtension,
                          [this](String path) { return SaveInfo(std::move(path)); });
    if (const std::shared_ptr<LoadForm> load = TheLoadForm)
        load->AddLoadType(
            "Hierarchy", "This loads a list of visible objects from a file.", InfoExtension,
            [this](String path) { return AppendInfo(std::move(path)); },
            [this](String path) { return ReplaceInfo(std::move(path)); });
}

InfoForm::~InfoForm() = default;

void InfoForm::OnUpdate() {
    // One copy serves both the test and the caption, so a title changed in between cannot mix the
    // two forms of the caption.
    const String title = GetTitleText();
    SetTitle(title.empty() ? String("Info") : "Info - " + title);
    const bool movable = detached;
    // Set before the base update, so that it already works with this frame's value of detached.
    resizableLeft = resizableRight = resizableTop = resizableBottom = movable;
    MinimalForm::OnUpdate();
}

void InfoForm::SetTitleText(String text) {
    std::lock_guard hold(titleLock_);
    titleText_ = std::move(text);
}

String InfoForm::GetTitleText() {
    std::lock_guard hold(titleLock_);
    return titleText_;
}

void InfoForm::LoadHierarchy(std::int32_t bodyArea) {
    if (IsInfoFormDisabled()) return;
    infoList->LoadHierarchy(bodyArea);
}

void InfoForm::ResetHierarchy() {
    if (infoList) infoList->Reset();
}

void InfoForm::RevealItem(std::int32_t uid) {
    HierarchyNode* root = infoList->GetCurrentRoot();
    if (!root) return;
    {
        std::lock_guard hold(NodeExpansionLock());
        // Called for its effect on the nodes' expansion; the result is not used. The lock ends
        // with this block, so Rebuild runs without it.
        root->MatchesFilter(uid);
    }
    infoList->Rebuild();
}

bool InfoForm::SaveInfo(String path) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !infoList) return false;
    Log("Saving: " + path);
    MakeDirectoryPath(path);
    path = InfoDocumentPath(path);
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root =
        NewInfoDocumentRoot(document, {TimeStamp::Now().Format(InfoTimeFormat), platform::GetUserNameText(),
                                       platform::GetHostNameText()});
    // The first argument gives the direction: true writes under the root, false in ApplyDocument
    // reads from it. Both parts run before either result is tested, and no file is written unless
    // both succeed.
    const bool visibility = synk->SerializeVisibility(true, root);
    const bool expansion = infoList->SerializeExpanded(true, InfoKind, root);
    if (!visibility || !expansion) return false;
    // Through a temporary file beside the old one: a failed write leaves
    // the old document whole.
    return SaveXmlReplacing(document, path);
}

bool InfoForm::AppendInfo(String path) { return ApplyDocument(path, false); }

bool InfoForm::ReplaceInfo(String path) { return ApplyDocument(path, true); }

bool InfoForm::ApplyDocument(const String& path, bool replace) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !infoList) return false;
    Log("Loading: " + path);
    // A missing file, an empty one and a size that comes back negative all end here, before any
    // read.
    if (!FileExists(path) || GetFileSize(path) <= 0) return false;
    // The file is read and parsed before anything changes: a file that is
    // not an information document leaves the view as it was, for Replace
    // too, which would otherwise have hidden every structure first.
    tinyxml2::XMLDocument document;
    if (!ParseInfoDocument(ReadFileBytes(path), document)) return false;
    tinyxml2::XMLElement* root = FindInfoDocumentElement(document);
    if (!root) return false;
    if (replace) {
        // Raised through the button's signal, so every slot connected to Clear runs, among them
        // the constructor's, which hides the tree's structures. It must precede the reading below,
        // or it would hide what the document has just shown.
        clearButton->click(clearButton);
        infoList->Reset();
    }
    const bool visibility = synk->SerializeVisibility(false, root);
    const bool expansion = infoList->SerializeExpanded(false, InfoKind, root);
    // Unlike the returns above, a false from here can come after the scene or the tree has taken
    // in part of the document.
    if (!visibility || !expansion) return false;
    // Raised for Append only, and only once both parts have been read.
    if (!replace) ElementVisibilityChanged()();
    return true;
}
