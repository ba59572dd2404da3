#pragma once
// The program's one hypertext viewer: Back, Forward and Refresh over a
// scrolling TextControl. It shows the page of the structure the document
// selects, keeps a history of the structure uids visited, and shows texts
// other parts of the program hand it (search results, picture previews).
//
// Navigation is the document's alone: the buttons ask the document to
// select a uid, the document announces the selection, and the form's row
// maker turns each announcement into the render task
// "HTMLForm::NavigateToURL", and each page text into
// "TextControl::ProcessText".
//
// Threads: construction, NavigateToURL and ShowText run on the main thread;
// the buttons' handlers on the mouse input thread. The navigation lock (one
// for the process) guards the history and its index, and is never held
// while the document is called or a page announced: the document's signals
// post render tasks, which wait for a running drain, and that drain may be
// waiting in NavigateToURL for the lock.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "gui/root/PageTextOrigin.h"

class ScrollingControl;
class TextControl;

class HTMLForm : public Form {
public:
    static constexpr int BackPicture = 157;
    static constexpr int ForwardPicture = 158;
    static constexpr int RefreshPicture = 159;

    HTMLForm(String name, int top, int left, int width, int height);
    ~HTMLForm() override;

    // Scrolls the page back to its top, then lays the form out.
    void Relayout() override;
    // Shows the form in front with the text as its page (laid out by the
    // next "TextControl::ProcessText" task); the history stays.
    virtual void ShowText(String text, String extra);
    // Opens the waiting page of a structure and records it in the history;
    // brings the form back on screen first.
    virtual void NavigateToURL(std::int32_t uid);

    void Back();
    void Forward();
    void Refresh();

    // A copy of the history and its index, under the navigation lock.
    std::vector<std::int32_t> GetHistory();
    std::int32_t GetHistoryIndex();

    std::shared_ptr<PictureButton> backButton;
    std::shared_ptr<PictureButton> forwardButton;
    std::shared_ptr<PictureButton> refreshButton;
    std::shared_ptr<TextControl> textControl;
    std::shared_ptr<ScrollingControl> scrollControl;

private:
    // The uid to select after the index moved by `step`, or nothing when it
    // may not move; the index changes under the navigation lock.
    bool MoveInHistory(int step, std::int32_t& uid);

    std::int32_t historyIndex_ = -1;     // guarded by the navigation lock
    std::vector<std::int32_t> history_;  // guarded by the navigation lock
    std::vector<boost::signals2::scoped_connection> connections_;
};

// The global form when it is set and is a hypertext form. Any thread.
std::shared_ptr<HTMLForm> GetHTMLForm();

// Posts the render task "HTMLForm::ShowText", which shows the text on the
// global form, when there is one, and sets its title. Any thread; for the
// search, the picture previews and other one-off pages.
void PostShowText(String text, String title);

// The bodies of the two tasks the form's row maker posts.
void NavigateGlobalForm(std::int32_t uid);
void ProcessPageText(const String& text, PageTextOrigin origin);
