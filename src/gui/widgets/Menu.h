#pragma once
// The popup menu: a small dark panel with a column of text entries that
// opens at the mouse, lies over every form, runs the action of the entry
// clicked and closes at the first button release anywhere. One menu is open
// at a time; the open one is held by a process-wide pointer (which keeps it
// alive while open) that the root consults to draw it last and to send it
// every mouse event. There are no separators and no submenus: an entry
// without action is a heading whose click only closes the menu.
//
// Threads: menus are made, opened and clicked on the mouse input thread;
// entry actions run there, before the menu closes. The root copies the open
// menu under OpenMenuLock on the main thread to draw it, so a menu closed
// during a frame lives until that frame has drawn it. IsOpen reads a flag
// kept beside the pointer, without the lock.
#include <functional>
#include <memory>

#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"

class Menu : public Panel {
public:
    static constexpr Color Background{24, 24, 24, 255};

    Menu();
    ~Menu() override;

    // A release outside the menu closes it and goes no further; the event
    // that starts a drag is not kept.
    void OnMouseEvent(MouseEventArgs& e) override;
    // A click on the margin, beside or between the entries, closes the menu.
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    // Opens the menu at the mouse (CurrentMouseEvent), to the left of or
    // above it where it would reach the GUI's right or bottom edge; it
    // replaces, and so closes, any open menu. The argument is ignored.
    void Show(bool bringToFront) override;

    // A new entry at the bottom, in the order of addition.
    void AddItem(String text);
    void AddItem(String text, std::function<void()> action);

    static std::shared_ptr<Menu> GetOpenMenu();
    // The previous open menu is released after the lock is given up.
    static void SetOpenMenu(std::shared_ptr<Menu> menu);
    static void CloseOpenMenu();
    static bool IsOpen();

    const std::shared_ptr<VerticalControlGroup> items;
};

// One entry: a label sized to its text, lit under the mouse.
class MenuItem : public Label {
public:
    explicit MenuItem(String text);
    MenuItem(String text, std::function<void()> action);
    ~MenuItem() override;

    // Runs the action (when there is one), then closes the menu.
    void OnLeftClick(MouseEventArgs& e) override;
    // Closes the menu without running the action.
    void OnRightClick(MouseEventArgs& e) override;
    // The release that ends a drag over the entry acts as the click.
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    const std::function<void()> action;
};
