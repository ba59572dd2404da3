/*
 * Supplies the ground the report tests stand on: free functions fill the global heading tables and
 * build list items, and a fixture hangs a live form in the widget tree. A test hands a list to the
 * form, finds the resulting rows by entry text or heading id, clicks them, and reads what the
 * hooks recorded. Tables, slots, hooks, key states and the clipboard backend are shared by the
 * whole process, so setup has to put each in place before a test relies on it. Teardown takes the
 * hooks, the slot and the backend back, while the heading tables stay until the next placement.
 */
#pragma once
// The report form in the widget fixture: three headings over two tabs in
// the heading table, a few structures with their records, the form made
// and put in its slot, a memory clipboard, and recording hooks in place of
// the document. Tab 1 "Chest" (selected at start) shows "Heart" (order 10)
// and " Kidneys " (20); tab 2 "Bones" shows "Ribs" (30).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/Keyboard.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/CheckBox.h"
#include "gui/support/WidgetFixture.h"
#include "info/report/DiagnosticForm.h"
#include "info/report/DiagnosticHeading.h"
#include "info/report/DiagnosticLink.h"
#include "info/report/ReportSlots.h"
#include "info/shared/InfoSlots.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "volume/elements/Element.h"

namespace reporttest {

// For these three the id equals the order, so a test that must tell the two apart needs an extra
// heading, such as id 40 with order 10.
constexpr std::int32_t HeartHeading = 10;
constexpr std::int32_t KidneyHeading = 20;
constexpr std::int32_t RibHeading = 30;
constexpr std::int32_t ChestTab = 1;
constexpr std::int32_t BonesTab = 2;

inline DiagnosticEntry Heading(std::int32_t id, const char* title, std::int32_t order) {
    DiagnosticEntry entry;
    entry.id = id;
    entry.title = title;
    entry.order = order;
    return entry;
}

// The three headings; extra ones (id, order) join them.
inline void PlaceHeadings(std::vector<std::pair<std::int32_t, std::int32_t>> extra = {}) {
    // The blanks around "Kidneys" are kept in the table, while ChestReport expects the heading
    // without them, which puts the trimming under test.
    ReportHeadingTable headings{{HeartHeading, Heading(HeartHeading, "Heart", 10)},
                                {KidneyHeading, Heading(KidneyHeading, " Kidneys ", 20)},
                                {RibHeading, Heading(RibHeading, "Ribs", 30)}};
    // An extra with an id already present replaces that heading. {41, 1} gives "Extra 41" with
    // order 1. Extras get no pair below, so they belong to no tab.
    for (const auto& [id, order] : extra) headings[id] = Heading(id, ("Extra " + std::to_string(id)).c_str(), order);
    ReportTabTable tabs;
    tabs[ChestTab] = ReportTab{ChestTab, "Chest", "Heart and kidneys", 0, true};
    tabs[BonesTab] = ReportTab{BonesTab, "Bones", "The ribs", 0, false};
    ReportTabHeadingTable pairs{{ChestTab, HeartHeading}, {ChestTab, KidneyHeading}, {BonesTab, RibHeading}};
    ReplaceReportTables(std::move(pairs), std::move(headings), std::move(tabs));
}

// Sides are 1 for left, 2 for right and 3 for both. The element is a plain pointer that the item
// does not own, and it may be set to null afterwards.
inline OverlapInfo Item(Element* element, std::int32_t sides, std::int32_t heading, const char* text,
                        bool excluded = false) {
    OverlapInfo item;
    item.sides = sides;
    item.element = element;
    StructurePhrase phrase;
    phrase.headingId = heading;
    phrase.phrase = text;
    phrase.excluded = excluded;
    item.phrase = phrase;
    return item;
}

// The phrase is left empty, and that is what the list operations take as having no record.
inline OverlapInfo ItemWithoutRecord(Element* element, std::int32_t sides = 3) {
    OverlapInfo item;
    item.sides = sides;
    item.element = element;
    return item;
}

class ReportFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        Keyboard::Init();
        // Tasks left in the queue by an earlier test run now, before this test's form exists.
        RenderTaskQueue::RunAll();
        platform::SetClipboardBackend(clipboard);
        PlaceHeadings();
        heart = Element::CreateCustom("Heart");
        aorta = Element::CreateCustom("Aorta");
        kidney = Element::CreateCustom("Kidney");
        rib = Element::CreateCustom("Rib");
        spleen = Element::CreateCustom("Spleen");
        loose = Element::CreateCustom("Loose structure");
        form = std::make_shared<DiagnosticForm>("DiagnosticForm", 40, 40, 600, 700);
        TheDiagnosticForm.Set(form);
        root->AddChild(form);
        SetInfoHooks(RecordingHooks());
        // The hook captures the fixture itself, so TearDown must replace it before the fixture is
        // destroyed.
        SetReportHooks({[this](Element* structure) -> std::shared_ptr<Menu> {
            std::lock_guard hold(lock_);
            menuAskedFor.push_back(structure);
            return nullptr;
        }});
        // Visibility and highlights belong to the structures and decide a label's colour, so each
        // test starts with both cleared.
        Element::HideAll();
        Element::ClearHighlights(false);
    }
    // The queue is drained while the form is still in place, then the slot, the tree and the
    // member each give up their share of it. The second drain runs whatever was queued meanwhile,
    // before the next test.
    void TearDown() override {
        RenderTaskQueue::RunAll();
        SetInfoHooks({});
        SetReportHooks({});
        TheDiagnosticForm.Set(nullptr);
        root->RemoveChild(form);
        form.reset();
        RenderTaskQueue::RunAll();
        platform::SetClipboardBackend(nullptr);
        Keyboard::Init();
        Element::ClearHighlights(false);
        Element::HideAll();
        WidgetFixture::TearDown();
    }

    InfoHooks RecordingHooks() {
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) {
            std::lock_guard hold(lock_);
            selected.push_back(uid);
        };
        return hooks;
    }

    // Everything the Chest tab's report reads from, one excluded structure
    // and one without a record among them.
    std::vector<OverlapInfo> FullList() const {
        // The order is deliberately not the report's: aorta comes after heart here but before it
        // in ChestReport. The kidney's placeholder with both sides becomes two entries, "Left
        // kidney" and "Right kidney". The rib belongs to the other tab.
        return {Item(rib, 3, RibHeading, "3rd rib"),
                Item(heart, 3, HeartHeading, "heart"),
                Item(kidney, 3, KidneyHeading, "%LeftRightUpDownSideways kidney"),
                ItemWithoutRecord(loose),
                Item(spleen, 3, HeartHeading, "spleen", true),
                Item(aorta, 3, HeartHeading, "aorta")};
    }

    // The clipboard's text as the program reads it (CR removed).
    static std::string Pasted() { return GetClipboardText(); }

    // The copy shares ownership of the rows, so they stay alive while a caller walks them even if
    // the form drops them.
    std::vector<std::shared_ptr<Control>> Rows() const { return form->diagText->CopyChildren(); }
    template <class Row>
    std::vector<std::shared_ptr<Row>> RowsOf() const {
        std::vector<std::shared_ptr<Row>> rows;
        for (const auto& child : Rows())
            if (auto row = std::dynamic_pointer_cast<Row>(child)) rows.push_back(row);
        return rows;
    }
    // The match is exact and against the finished entry text, so "heart" in the list is found as
    // "Heart". A miss records a failure and returns null.
    std::shared_ptr<DiagnosticLink> Link(const std::string& text) const {
        for (const auto& link : RowsOf<DiagnosticLink>())
            if (link->clipboardText == text) return link;
        ADD_FAILURE() << "no entry " << text;
        return nullptr;
    }
    std::shared_ptr<DiagnosticHeading> HeadingRow(std::int32_t id) const {
        for (const auto& row : RowsOf<DiagnosticHeading>())
            if (row->GetHeading().id == id) return row;
        ADD_FAILURE() << "no heading " << id;
        return nullptr;
    }

    // Writes the key table only. A mouse event carries its own shiftKey, which this does not
    // touch.
    static void Hold(int key, bool held) { Keyboard::KeyState[key] = held ? 0x80 : 0; }
    // A left click made with Shift held.
    static MouseEventArgs ShiftClick() {
        MouseEventArgs e = widgettest::Click(1, 1);
        e.shiftKey = true;
        return e;
    }

    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<DiagnosticForm> form;
    // Plain pointers that the fixture never deletes; they are made anew in each SetUp.
    Element *heart = nullptr, *aorta = nullptr, *kidney = nullptr, *rib = nullptr, *spleen = nullptr,
            *loose = nullptr;
    // Filled by the hooks in call order, under lock_.
    std::vector<std::int32_t> selected;
    std::vector<Element*> menuAskedFor;

private:
    std::mutex lock_;
};

// The Chest tab's report of FullList, without the attribution.
inline const std::string ChestReport =
    "Strelvane Report (QUV) \r\n"
    "\r\nHeart\r\n"
    "\tAorta\r\n"
    "\tHeart\r\n"
    "\r\nKidneys\r\n"
    "\tLeft kidney\r\n"
    "\tRight kidney\r\n";

}  // namespace reporttest
