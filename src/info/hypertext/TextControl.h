#pragma once
// The control that holds one hypertext page and lays it out as a column of
// rows, one row per line of its text (PageLine.h): links to structures and
// to web addresses, pictures, rules and plain text, each stretched to the
// control's width and followed by the shared tiny spacer.
//
// Pages only pass through here on their way to the layout: SetPage and
// SetText store the text and announce it through the document's page-text
// signal; the hypertext form turns every announced page into the render
// task "TextControl::ProcessText", which calls BuildFromText. Server pages
// take the same road from the document's page-text thread.
//
// Threads: everything here runs on the main thread (render tasks); the
// current uid is read by the form's buttons on the mouse input thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "gui/groups/ControlGroup.h"
#include "gui/root/PageTextOrigin.h"

class TextControl : public VerticalControlGroup {
public:
    TextControl(String name, int top, int left, int width, int height);
    ~TextControl() override;

    // The column is at least the page width wide, so rows wrap to the page
    // rather than to the widest row.
    void SetBounds(int top, int left, int width, int height) override;

    // Puts up the waiting page of a structure: a link to it under "Name", a
    // rule and the request to wait; without a document the refusal instead.
    // Sets the hypertext form's title to the structure's name.
    virtual void SetPage(std::int32_t uid);
    // Empties the page at once and announces the text; the extra text is
    // not used.
    virtual void SetText(String text, String extra);

    // Removes every row and builds the rows of the text under one process-
    // wide lock, then lays the hypertext form out again. Pictures follow the
    // origin's rules: a server page may name pictures only inside the
    // working directory and never give a path; a program page may do both.
    // Only regular files are loaded. Nothing in a text makes it fail.
    void BuildFromText(const String& text, PageTextOrigin origin);

    std::int32_t GetCurrentUid() const { return currentUid; }

    // The width rows stretch to and rules and pictures are made with: the
    // width the control was made with, then what its form gives it.
    std::atomic<std::int32_t> pageWidth;
    String GetPageText();

private:
    // The path of a picture row's file, or empty when the page may not load it.
    static String PicturePath(const String& inner, bool byName, PageTextOrigin origin);

    std::atomic<std::int32_t> currentUid{-1};
    std::mutex pageLock_;
    String pageText_;  // guarded by pageLock_
};

// The texts of the waiting page, of the refusal and of a page that could
// not be had from the servers, for that uid.
String WaitingPageText(std::int32_t uid);
String RefusalPageText(std::int32_t uid);
String UnavailablePageText(std::int32_t uid);
