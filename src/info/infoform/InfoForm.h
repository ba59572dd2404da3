#pragma once
// The "Info" side form around the structure tree: the tree in a scrolling
// frame and three buttons. Clear hides every structure of the tree; Save
// and Load keep and restore the user's view of the anatomy (which
// structures are shown on which side, which nodes are expanded) as ".info"
// documents (InfoDocument.h) through the shared save and load forms.
//
// Threads: construction and OnUpdate run on the main thread; the buttons on
// the mouse input thread; SaveInfo, AppendInfo and ReplaceInfo on the
// thread that delivers the chosen path (the OpenGL worker); LoadHierarchy,
// ResetHierarchy and RevealItem on the document's caller's. The element
// registry and the tree guard themselves, the tree's rows are built on the
// main thread, and the title text has a lock of its own.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"

class HierarchyControl;
class ScrollingControl;

class InfoForm : public MinimalForm {
public:
    static constexpr int SavePicture = 173;
    static constexpr int LoadPicture = 174;
    static constexpr int ClearPicture = 175;
    // The scroller's width.
    static constexpr int ScrollWidth = 300;
    // The kind the scene controller and the tree are asked to write and read.
    static constexpr std::int32_t InfoKind = 3;

    InfoForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~InfoForm() override;

    // The caption from the title text; every edge resizes the form only
    // while it is movable; then the docked form's own update.
    void OnUpdate() override;

    // The tree of a body area, unless the form is disabled ("--no-infoform").
    void LoadHierarchy(std::int32_t bodyArea);
    // Hides and collapses the tree.
    void ResetHierarchy();
    // Expands the tree down to the structure's node, then asks for new rows.
    void RevealItem(std::int32_t uid);

    // The save form's handler: the view as a ".info" document at the path
    // (".info" appended unless it ends so). The old file stays whole unless
    // the new one was written completely.
    bool SaveInfo(String path);
    // The load form's handlers. Append adds the document's structures to
    // those shown; Replace shows, of the tree's structures, exactly the
    // document's. Both change nothing unless the file holds a "Document".
    bool AppendInfo(String path);
    bool ReplaceInfo(String path);

    // Shown after "Info - " in the caption; empty for "Info". Any thread.
    void SetTitleText(String text);
    String GetTitleText();

    std::shared_ptr<PictureButton> clearButton;
    std::shared_ptr<PictureButton> saveButton;
    std::shared_ptr<PictureButton> loadButton;
    std::shared_ptr<HierarchyControl> infoList;
    std::shared_ptr<ScrollingControl> tumorScroll;

private:
    // The parsed document's "Document" read into the scene and the tree.
    bool ApplyDocument(const String& path, bool replace);

    std::mutex titleLock_;
    String titleText_;  // under titleLock_
    std::vector<boost::signals2::scoped_connection> connections_;
};
