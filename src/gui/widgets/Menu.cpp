/*
 * Shows, closes and routes mouse events for the one popup menu open at a time. Show lays the menu
 * out, places it at the mouse and stores it in OpenMenu; the handlers here close it through
 * CloseOpenMenu, which empties that pointer. OnMouseEvent decides first whether a release missed
 * the menu, and otherwise delivers the event, so that an entry or the menu's own click handlers
 * can take it.
 */
#include "gui/widgets/Menu.h"

#include <atomic>
#include <mutex>

#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/root/HeadControl.h"

namespace {

std::mutex OpenMenuLock;
std::shared_ptr<Menu> OpenMenu;  // guarded by OpenMenuLock
// Whether OpenMenu is set; written under the lock, read without it.
std::atomic<bool> OpenMenuSet{false};

bool IsButtonRelease(std::int32_t type) {
    return type == MouseEventType::LeftRelease || type == MouseEventType::RightRelease ||
           type == MouseEventType::MiddleRelease;
}

}  // namespace

Menu::Menu() : Panel("Menu", 0, 0, 0, 0), items(std::make_shared<VerticalControlGroup>("Menu", 0, 0, 0, 0, true)) {
    SetContent(items);
    // SetContent has already laid out with Panel's default margin of 10, so the 3 counts from the
    // next layout on, such as the one in Show.
    margin = 3;
    drawBackground = true;
    backgroundColor = Background;
}

Menu::~Menu() = default;

void Menu::AddItem(String text) { items->AddItemDirect(std::make_shared<MenuItem>(std::move(text))); }

void Menu::AddItem(String text, std::function<void()> action) {
    items->AddItemDirect(std::make_shared<MenuItem>(std::move(text), std::move(action)));
}

void Menu::OnMouseEvent(MouseEventArgs& e) {
    if (e.consumed || hidden) return;
    // The root sends the events from outside the menu to the menu itself,
    // which is then the control under the mouse.
    if (IsButtonRelease(e.type) && IsMouseOver() && !HitTest(e)) {
        CloseOpenMenu();
        e.consumed = true;
        return;
    }
    DeliverMouseEvent(e, false);
}

void Menu::OnLeftClick(MouseEventArgs& e) {
    CloseOpenMenu();
    e.consumed = true;
}

void Menu::OnRightClick(MouseEventArgs& e) {
    CloseOpenMenu();
    e.consumed = true;
}

void Menu::OnLeftDrag(MouseEventArgs& e) {
    // A drag event with the button already up is the release that ends the drag; while the button
    // is down the event passes untouched.
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void Menu::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}

void Menu::Show(bool) {
    Control::Show(false);
    Relayout();
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    int x = int(mouse.x), y = int(mouse.y);
    // The layout above has to come first, because width and height are read here. With a GUI 1920
    // wide, a mouse x of 1900 and a menu 120 wide, 2020 passes the edge, so the left becomes 1780
    // and the menu ends at the mouse.
    if (x + width >= GL::ScaledCellWidth) x -= width;
    if (y + height >= GL::ScaledCellHeight) y -= height;
    SetLeft(x);
    SetTop(y);
    SetOpenMenu(SharedAs<Menu>());
}

std::shared_ptr<Menu> Menu::GetOpenMenu() {
    std::lock_guard lock(OpenMenuLock);
    return OpenMenu;
}

void Menu::SetOpenMenu(std::shared_ptr<Menu> menu) {
    // The root reaches the open menu through its hook; set at every opening,
    // so a root made or reset since still finds it.
    if (menu) HeadControl::SetOpenMenuSource([]() -> ControlPtr { return GetOpenMenu(); });
    std::lock_guard lock(OpenMenuLock);
    OpenMenuSet = menu != nullptr;
    // After the swap the parameter holds the previous menu. Parameters outlive the local lock, so
    // if this was the last reference, the menu is destroyed with the mutex free.
    OpenMenu.swap(menu);
}

void Menu::CloseOpenMenu() { SetOpenMenu(nullptr); }

bool Menu::IsOpen() { return OpenMenuSet; }

MenuItem::MenuItem(String text) : MenuItem(std::move(text), nullptr) {}

MenuItem::MenuItem(String text, std::function<void()> actionValue)
    : Label("MenuItem", 0, 0, 0, std::move(text), AlignLeft), action(std::move(actionValue)) {}

MenuItem::~MenuItem() = default;

void MenuItem::OnLeftClick(MouseEventArgs& e) {
    if (action) action();
    Menu::CloseOpenMenu();
    e.consumed = true;
}

void MenuItem::OnRightClick(MouseEventArgs& e) {
    Menu::CloseOpenMenu();
    e.consumed = true;
}

void MenuItem::OnLeftDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void MenuItem::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}
