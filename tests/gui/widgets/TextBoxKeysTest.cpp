// Keys into a text box, as a table: from a text with caret and anchor, a
// sequence of keys gives a text, a caret, an anchor, the clipboard and a
// number of edit signals. Then the undo history, the case modes, the filter
// and programmatic text.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gui/support/TextBoxFixture.h"
#include "gui/text/TextFilters.h"
#include "platform/clipboard/Clipboard.h"

using namespace textboxtest;

namespace {

// One row of the table. The rows fill the fields in order, so a row that sets a late field such as
// clipboardBefore has to spell out all the defaults before it.
struct KeyCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    int caret;
    int anchor;
    std::vector<int> keys;
    std::string expectedText;
    int expectedCaret;
    int expectedAnchor;
    // Counts signals, not changes of the text: Backspace at position 0 leaves "abc" as it was and
    // still counts 1, while a paste changes the text and counts 0.
    int expectedEdits;
    // What the clipboard holds afterwards (nullopt: not looked at).
    std::optional<std::string> expectedClipboard = std::nullopt;
    bool multiLine = false;
    // Ctrl and Shift are held for the whole key sequence. The kCtrl keys do not need this flag:
    // the rows that use them leave it false.
    bool ctrl = false;
    bool shift = false;
    std::int32_t caseMode = TextBox::CaseAsTyped;
    std::string clipboardBefore = "";
};

// A failing case is named, not dumped as bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TextBoxKeys : public TextBoxFixture, public ::testing::WithParamInterface<KeyCase> {};

// Sets up the box from the row, sends the keys and then compares text, caret, anchor, edits and,
// where asked, the clipboard.
TEST_P(TextBoxKeys, GiveTextCaretAnchorAndEdits) {
    const KeyCase& c = GetParam();
    const auto box = Make(c.multiLine);
    // The case mode comes before SetText, which applies it to the text it is given. Caret and
    // anchor come after, because SetText moves both to the end of the text.
    box->caseMode = c.caseMode;
    box->SetText(String(c.text));
    box->caret = c.caret;
    box->anchor = c.anchor;
    SetClipboardText(String(c.clipboardBefore));
    Hold(platform::VK_CONTROL, c.ctrl);
    Hold(platform::VK_SHIFT, c.shift);
    // Each key in the table must be accepted, even one that changes nothing, such as Escape or
    // Right at the end of the text.
    for (const int key : c.keys) EXPECT_TRUE(box->OnKey(key)) << "key " << key;
    Keyboard::Init();

    EXPECT_EQ(box->GetText(), c.expectedText);
    EXPECT_EQ(box->caret, c.expectedCaret);
    EXPECT_EQ(box->anchor, c.expectedAnchor);
    EXPECT_EQ(int(edits.size()), c.expectedEdits);
    // Cases without an edit leave the list empty, and back() must not be called on an empty
    // vector.
    if (!edits.empty()) {
        EXPECT_EQ(edits.back(), c.expectedText) << "the edit passes the text";
    }
    if (c.expectedClipboard) {
        EXPECT_EQ(GetClipboardText(), *c.expectedClipboard);
    }
}

// Positions count characters from 0, a line break being one. In the first row caret 5 and anchor 2
// select "cde"; Backspace removes it and leaves both at 2, with one edit. Typing, Backspace,
// Delete and Enter fire an edit; cut and paste do not. Down from 1 in "one\ntwo" keeps column 1,
// and the second line starts at 4, so the caret lands on 5. Enter at 3 in "\t\tx" adds a break and
// copies two tabs, so the caret lands on 3 + 1 + 2 = 6.
const KeyCase kKeyCases[] = {
    // Selection and clipboard.
    {"CopyOfTheSelectionThenBackspaceRemovesExactlyIt", "abcdefg", 5, 2, {kCtrlC, kBackspace}, "abfg", 2, 2, 1, "cde"},
    {"CopyWithoutSelectionTakesTheWholeText", "abcdefg", 3, 3, {kCtrlC}, "abcdefg", 3, 3, 0, "abcdefg"},
    {"CutWithoutSelectionCopiesAllAndDeletesTheCharacterAtTheCaret", "abcdefg", 3, 3, {kCtrlX}, "abcefg", 3, 3, 0,
     "abcdefg"},
    {"CutTakesTheSelectionBackwardsToo", "abcdefg", 2, 5, {kCtrlX}, "abfg", 2, 2, 0, "cde"},
    {"PasteReplacesTheSelectionAndTheCaretStaysBeforeIt", "abcdefg", 2, 5, {kCtrlV}, "abXYfg", 2, 2, 0,
     std::nullopt, false, false, false, TextBox::CaseAsTyped, "XY"},
    {"PasteDropsCode22", "ab", 1, 1, {kCtrlV}, "aXYb", 1, 1, 0, std::nullopt, false, false, false,
     TextBox::CaseAsTyped, "X\x16Y"},
    {"SelectAllSpansTheText", "abc", 1, 1, {kCtrlA}, "abc", 3, 0, 0},
    {"TabClearsTheSelectionAndInsertsNothing", "abcdefg", 5, 2, {kTab}, "abcdefg", 5, 5, 0},
    {"EscapeChangesNothing", "abcdefg", 5, 2, {kEscape}, "abcdefg", 5, 2, 0},
    {"TypingReplacesTheSelection", "abcdefg", 2, 5, {'X'}, "abXfg", 3, 3, 1},
    // Deleting.
    {"BackspaceAtTheStartDeletesNothingButFiresTheEdit", "abc", 0, 0, {kBackspace}, "abc", 0, 0, 1},
    {"BackspaceOfTheLastCharacterLeavesTheCaretAtZero", "a", 1, 1, {kBackspace}, "", 0, 0, 1},
    {"DeleteRemovesTheCharacterAtTheCaret", "abc", 1, 1, {kDelete}, "ac", 1, 1, 1},
    {"DeleteAtTheEndDeletesNothing", "abc", 3, 3, {kDelete}, "abc", 3, 3, 1},
    // Words and caret keys.
    {"CtrlRightStopsOnTheBlank", "ab cd", 0, 0, {kRight}, "ab cd", 2, 2, 0, std::nullopt, false, true},
    {"CtrlRightWithNoSeparatorAheadGoesToTheEnd", "ab cd", 2, 2, {kRight}, "ab cd", 5, 5, 0, std::nullopt, false,
     true},
    {"CtrlLeftFromTheEndStopsOnTheBlank", "ab cd", 5, 5, {kLeft}, "ab cd", 2, 2, 0, std::nullopt, false, true},
    {"CtrlLeftWithNoSeparatorBehindGoesToZero", "ab cd", 2, 2, {kLeft}, "ab cd", 0, 0, 0, std::nullopt, false, true},
    {"RightAndLeftMoveOneCharacter", "abc", 1, 1, {kRight, kRight, kLeft}, "abc", 2, 2, 0},
    {"RightStopsAtTheEnd", "abc", 3, 3, {kRight}, "abc", 3, 3, 0},
    {"ShiftRightGrowsTheSelection", "abcd", 1, 1, {kRight, kRight}, "abcd", 3, 1, 0, std::nullopt, false, false,
     true},
    {"ShiftCtrlLeftSelectsTheWordBefore", "ab cd", 5, 5, {kLeft}, "ab cd", 2, 5, 0, std::nullopt, false, true, true},
    {"HomeAndEndOfASingleLineBox", "abc", 1, 1, {kEnd}, "abc", 3, 3, 0},
    {"HomeOfASingleLineBox", "abc", 2, 2, {kHome}, "abc", 0, 0, 0},
    {"UpAndDownInASingleLineBoxOnlyCollapseTheSelection", "abcdefg", 5, 2, {kUp}, "abcdefg", 5, 5, 0},
    // Multi-line boxes.
    {"EndStopsBeforeTheLineBreak", "one\ntwo", 1, 1, {kEnd}, "one\ntwo", 3, 3, 0, std::nullopt, true},
    {"EndOnTheLastLineGoesToTheTextEnd", "one\ntwo", 5, 5, {kEnd}, "one\ntwo", 7, 7, 0, std::nullopt, true},
    {"HomeGoesToTheLineStart", "one\ntwo", 6, 6, {kHome}, "one\ntwo", 4, 4, 0, std::nullopt, true},
    {"CtrlHomeGoesToZero", "one\ntwo", 6, 6, {kHome}, "one\ntwo", 0, 0, 0, std::nullopt, true, true},
    {"CtrlEndGoesToTheTextEnd", "one\ntwo", 1, 1, {kEnd}, "one\ntwo", 7, 7, 0, std::nullopt, true, true},
    {"DownKeepsTheColumn", "one\ntwo", 1, 1, {kDown}, "one\ntwo", 5, 5, 0, std::nullopt, true},
    {"UpKeepsTheColumn", "one\ntwo", 6, 6, {kUp}, "one\ntwo", 2, 2, 0, std::nullopt, true},
    {"UpFromALongerLineStopsBeforeTheBreak", "ab\nlonger", 8, 8, {kUp}, "ab\nlonger", 2, 2, 0, std::nullopt, true},
    {"DownFromTheLineEndReachesTheLastLinesEnd", "one\ntwo", 3, 3, {kDown}, "one\ntwo", 7, 7, 0, std::nullopt,
     true},
    {"DownReachesAnEmptyLastLine", "ab\n", 1, 1, {kDown}, "ab\n", 3, 3, 0, std::nullopt, true},
    {"UpOnTheFirstLineStays", "one\ntwo", 1, 1, {kUp}, "one\ntwo", 1, 1, 0, std::nullopt, true},
    {"EnterInsertsALineBreak", "ab", 1, 1, {kEnter}, "a\nb", 2, 2, 1, std::nullopt, true},
    {"EnterAfterALineStartingWithTwoTabsIndentsByTwoTabs", "\t\tx", 3, 3, {kEnter}, "\t\tx\n\t\t", 6, 6, 1,
     std::nullopt, true},
    {"EnterIndentsFromTheLineItWasTypedOn", "\ta\n\t\t\tb\nc", 2, 2, {kEnter}, "\ta\n\t\n\t\t\tb\nc", 4, 4, 1,
     std::nullopt, true},
    {"EnterInASingleLineBoxLeavesTheTextButFiresTheEdit", "1920", 4, 4, {kEnter}, "1920", 4, 4, 1},
    // Case modes.
    {"UpperCaseStoresTypedLettersUpper", "", 0, 0, {'a', 'B', '1'}, "AB1", 3, 3, 3, std::nullopt, false, false,
     false, TextBox::CaseUpper},
    {"LowerCaseStoresTypedLettersLower", "", 0, 0, {'A', 'b'}, "ab", 2, 2, 2, std::nullopt, false, false, false,
     TextBox::CaseLower},
    {"UpperCaseStoresPastedTextAsItWas", "AB", 2, 2, {kCtrlV}, "ABmixed Case", 2, 2, 0, std::nullopt, false, false,
     false, TextBox::CaseUpper, "mixed Case"},
};

// The last argument names each test after its row, so a failure shows the case's name and not just
// its index.
INSTANTIATE_TEST_SUITE_P(Table, TextBoxKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Setting text from code must take the caret along. Had it stayed at 0, the '5' would land in
// front and give "51920".
TEST_F(TextBoxFixture, TypingAfterProgrammaticTextAppends) {
    const auto box = Make(false);
    box->SetText("1920");
    EXPECT_EQ(box->caret, 4);
    EXPECT_EQ(box->anchor, 4);
    EXPECT_TRUE(box->OnKey('5'));
    EXPECT_EQ(box->GetText(), "19205");

    // The shorter text must pull the caret back from 5 to 0, or the next key would insert beyond
    // the end.
    box->SetText("");
    EXPECT_EQ(box->caret, 0);
    EXPECT_TRUE(box->OnKey('x'));
    EXPECT_EQ(box->GetText(), "x");
}

TEST_F(TextBoxFixture, SetTextAppliesTheCaseDropsCarriageReturnsAndFiresNothing) {
    const auto box = Make(true);
    box->caseMode = TextBox::CaseUpper;
    box->SetText("ab\r\ncd");
    EXPECT_EQ(box->GetText(), "AB\nCD");
    // Counted after the carriage return is gone: "AB\nCD" has five characters, while the string
    // passed in has six.
    EXPECT_EQ(box->caret, 5);
    EXPECT_TRUE(edits.empty());
}

TEST_F(TextBoxFixture, TheDigitFilterRejectsALetterAndAcceptsADigit) {
    const auto box = Make(false);
    box->filter = IsDigitOrMinus;
    // False tells the caller that the box did not take the key; text and edit list stay as they
    // were.
    EXPECT_FALSE(box->OnKey('a'));
    EXPECT_EQ(box->GetText(), "");
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(box->OnKey('7'));
    EXPECT_EQ(box->GetText(), "7");
    EXPECT_EQ(edits, std::vector<std::string>{"7"});
}

TEST_F(TextBoxFixture, TheDefaultFilterTakesPrintableCharactersAndNoFilterTakesAny) {
    const auto box = Make(false);
    EXPECT_FALSE(box->OnKey(2)) << "a control character";
    EXPECT_FALSE(box->OnKey(200)) << "outside the C locale's printable set";
    // Key-downs are passed as 256 plus the virtual key code, which keeps them apart from
    // characters, whose codes are below 256.
    EXPECT_FALSE(box->OnKey(256 + platform::VK_F1)) << "a key-down the box has no use for";
    EXPECT_TRUE(box->OnKey('~'));
    // With no filter even 200 is accepted, and it is stored as the single byte 0xC8.
    box->filter = nullptr;
    EXPECT_TRUE(box->OnKey(200));
    EXPECT_EQ(box->GetText(), "~\xC8");
}

// The history is a list of whole texts with an index to the current one. Undo and Redo move the
// index; an edit first drops the entries after it and then adds the new text.
TEST_F(TextBoxFixture, UndoGoesBackToTheEmptyTextAndAnEditAfterUndoDropsRedo) {
    const auto box = Make(false);
    EXPECT_TRUE(box->OnKey('a'));
    EXPECT_EQ(box->GetHistory(), (std::vector<String>{"", "a"}));
    EXPECT_TRUE(box->OnKey(kCtrlZ));
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(box->GetHistoryIndex(), 0);
    // Ctrl+Z counts as handled even when there is nothing left to undo, so OnKey returns true
    // while text and index stay.
    EXPECT_TRUE(box->OnKey(kCtrlZ)) << "Undo at 0 does nothing";
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(box->GetHistoryIndex(), 0);
    EXPECT_TRUE(box->OnKey(kCtrlY));
    EXPECT_EQ(box->GetText(), "a");

    // The history is now "", "a", "ab". Undo goes back to "a", and typing 'c' there replaces "ab"
    // with "ac".
    EXPECT_TRUE(box->OnKey('b'));
    EXPECT_TRUE(box->OnKey(kCtrlZ));
    EXPECT_EQ(box->GetText(), "a");
    EXPECT_TRUE(box->OnKey('c'));
    EXPECT_EQ(box->GetText(), "ac");
    EXPECT_EQ(box->GetHistory(), (std::vector<String>{"", "a", "ac"})) << "the redo entry \"ab\" is gone";
    // After the new edit no entry lies ahead, so Redo leaves the text alone.
    EXPECT_TRUE(box->OnKey(kCtrlY));
    EXPECT_EQ(box->GetText(), "ac");
    // The three edits are the typed 'a', 'b' and 'c'.
    EXPECT_EQ(edits.size(), 3u) << "Undo and Redo fire no edit";
}

// Three letters put the caret at 3, and two undos leave a text of length 1. The caret has to come
// back inside the text before the next key uses it.
TEST_F(TextBoxFixture, AfterUndoShortensTheTextTheNextKeyEditsInsideIt) {
    const auto box = Make(false);
    for (const int key : {'a', 'b', 'c'}) box->OnKey(key);
    box->OnKey(kCtrlZ);
    box->OnKey(kCtrlZ);
    EXPECT_EQ(box->GetText(), "a");
    EXPECT_LE(box->caret, 1);
    // Also shows that the caret is at 1 and not 0, as Backspace at the start would delete nothing.
    box->OnKey(kBackspace);
    EXPECT_EQ(box->GetText(), "") << "Backspace deletes the one character left";
    box->OnKey('z');
    EXPECT_EQ(box->GetText(), "z");
    EXPECT_EQ(box->caret, 1);
}

TEST_F(TextBoxFixture, WithoutHistoryNothingIsRecordedAndUndoDoesNothing) {
    const auto box = Make(false);
    // Switched off before the first key, so that the list is still empty at the end.
    box->keepHistory = false;
    box->OnKey('a');
    box->OnKey(kCtrlZ);
    EXPECT_EQ(box->GetText(), "a");
    EXPECT_TRUE(box->GetHistory().empty());
}

TEST_F(TextBoxFixture, AnEditWithoutChangeRecordsNothing) {
    const auto box = Make(false);
    box->SetText("ab");
    // Taken after SetText, so the comparison covers only what the two keys do.
    const std::vector<String> before = box->GetHistory();
    box->OnKey(kTab);
    box->OnKey(kDelete);  // at the end: nothing to delete
    EXPECT_EQ(box->GetHistory(), before);
}

TEST_F(TextBoxFixture, TheEditFlagSilencesTheEditSignal) {
    const auto box = Make(false);
    // The flag affects only the signal. With it on, each of these two keys would add an entry to
    // `edits`.
    box->signalEdits = false;
    box->OnKey('a');
    box->OnKey(kBackspace);
    EXPECT_TRUE(edits.empty());
}
