// The matrix form: its sixteen named fields, the refresh of every 50th
// update writing the bound matrices ("%f", the float matrix last), every
// edit writing all fields back (0 for a field that is no number), nothing
// without a bound matrix, and the two exchanges running on two threads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "gl/view/Viewport.h"
#include "gui/config/MatrixForm.h"
#include "gui/support/TextBoxFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextBox.h"
#include "support/GLTestWindow.h"

using textboxtest::kCtrlA;

namespace {

using Doubles = std::array<double, 16>;
using Floats = std::array<float, 16>;

Doubles Identity() {
    Doubles m{};
    for (int i = 0; i < 4; ++i) m[std::size_t(5 * i)] = 1.0;
    return m;
}

// Element i holds i + 1, so no two elements agree and a value read back names its place: 12 can
// only be element 11, while a transposed lookup of row 3, column 2 would give element 14 and show
// 15.
Doubles Counting() {
    Doubles m{};
    for (int i = 0; i < 16; ++i) m[std::size_t(i)] = i + 1;
    return m;
}

class MatrixFormTest : public textboxtest::TextBoxFixture {
protected:
    // A GUI wide enough for the form's rows.
    void SetUp() override {
        TextBoxFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        form = std::make_shared<MatrixForm>("MatrixForm", 100, 200);
    }
    void TearDown() override {
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        TextBoxFixture::TearDown();
    }
    // Takes row then column, but boxes is indexed column first: Field(3, 2) reads boxes[2][3],
    // matrix element 2 * 4 + 3 = 11.
    std::string Field(int row, int column) { return form->boxes[column][row]->GetText(); }
    void Type(int row, int column, const std::string& text) {
        const auto& box = form->boxes[column][row];
        // Ctrl+A selects the old text, so the first character replaces it instead of joining it.
        // Each further character is an edit of its own, and the matrix passes through the values
        // of the partial texts on the way.
        box->OnKey(kCtrlA);
        for (char c : text) box->OnKey(c);
    }
    // Updates until a refresh replaces a marker in the first field; how many
    // updates that took (0 when 50 did not).
    int UpdatesUntilRefresh() {
        form->boxes[0][0]->SetText("marker");
        for (int i = 1; i <= MatrixForm::RefreshInterval; ++i) {
            form->OnUpdate();
            // Returning at once leaves the form just past a refresh, which is what lets a second
            // call count a full interval of 50.
            if (Field(0, 0) != "marker") return i;
        }
        return 0;
    }

    std::shared_ptr<MatrixForm> form;
};

}  // namespace

TEST_F(MatrixFormTest, SixteenFieldsNamedByColumnAndRowBelowTheIdentityButtonWithoutCloseBox) {
    EXPECT_TRUE(form->hidden);
    EXPECT_FALSE(form->closeBox);
    EXPECT_EQ(form->buttonIdentity->GetText(), "Identity");
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const auto& box = form->boxes[c][r];
            EXPECT_EQ(box->name, "Boxes[" + std::to_string(c) + "][" + std::to_string(r) + "]");
            EXPECT_EQ(int(box->width), MatrixForm::FieldWidth);
            EXPECT_TRUE(form->HasChild(box));
            EXPECT_GT(int(box->top), int(form->buttonIdentity->top)) << box->name;
            if (c > 0) EXPECT_GT(int(box->left), int(form->boxes[c - 1][r]->left)) << box->name;
            if (r > 0) EXPECT_GT(int(box->top), int(form->boxes[c][r - 1]->top)) << box->name;
        }
    }
}

TEST_F(MatrixFormTest, ARefreshShowsABoundIdentityWithSixDecimals) {
    Doubles m = Identity();
    form->Bind(m.data(), nullptr);
    form->RefreshBoxes();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Field(r, c), r == c ? "1.000000" : "0.000000") << r << "," << c;
}

TEST_F(MatrixFormTest, EveryFiftiethUpdateRefreshesTheFields) {
    Doubles m = Counting();
    form->Bind(m.data(), nullptr);
    ASSERT_GT(UpdatesUntilRefresh(), 0) << "fifty updates hold one refresh";
    EXPECT_EQ(Field(0, 0), "1.000000");
    EXPECT_EQ(Field(3, 2), "12.000000") << "column-major: row 3 of column 2 is element 11";
    EXPECT_EQ(UpdatesUntilRefresh(), MatrixForm::RefreshInterval) << "the next refresh fifty updates later";
}

TEST_F(MatrixFormTest, WithBothMatricesBoundTheFloatValuesShowAndEditsReachBoth) {
    Doubles doubles = Identity();
    Floats floats;
    // 2.5 is exact in both types and differs from the identity's 0 and 1, so the text shows which
    // matrix was written to the fields last.
    floats.fill(2.5f);
    form->Bind(doubles.data(), floats.data());
    form->RefreshBoxes();
    EXPECT_EQ(Field(0, 0), "2.500000");
    EXPECT_EQ(Field(2, 1), "2.500000");

    // Row 2 of column 1 is element 1 * 4 + 2 = 6. The edit also sends the other fields' text back,
    // which came from the floats, so doubles[0] turns from 1 into 2.5.
    Type(2, 1, "-4.25");
    EXPECT_EQ(doubles[6], -4.25);
    EXPECT_EQ(floats[6], -4.25f);
    EXPECT_EQ(doubles[0], 2.5) << "every field is written back";
}

TEST_F(MatrixFormTest, AFieldThatIsNoNumberWritesZero) {
    struct Case {
        const char* text;
        double value;
    };
    // A leading number counts even with letters after it, so 7xyz gives 7; a leading blank or plus
    // sign makes the field no number and gives 0.
    const Case cases[] = {{"abc", 0.0}, {"", 0.0},       {"7xyz", 7.0},   {"-1.5e2", -150.0},
                          {" 3", 0.0},  {"+4", 0.0},     {"0.125", 0.125}};
    Doubles m = Counting();
    form->Bind(m.data(), nullptr);
    form->RefreshBoxes();
    for (const Case& c : cases) {
        // Column 2, row 1 is element 2 * 4 + 1 = 9, and its neighbour 8 is row 0 of the same
        // column.
        form->boxes[2][1]->SetText(c.text);
        form->ApplyBoxes();
        EXPECT_EQ(m[9], c.value) << "'" << c.text << "'";
        EXPECT_EQ(m[8], 9.0) << "the neighbour keeps its value";
    }
}

TEST_F(MatrixFormTest, TypingLettersIntoAFieldWritesZeroIntoItsElement) {
    Doubles m = Counting();
    form->Bind(m.data(), nullptr);
    form->RefreshBoxes();
    Type(1, 3, "x");
    EXPECT_EQ(Field(1, 3), "x");
    EXPECT_EQ(m[13], 0.0);
    EXPECT_EQ(m[12], 13.0);
}

TEST_F(MatrixFormTest, WithoutABoundMatrixEditsAndUpdatesChangeNothing) {
    Doubles m = Counting();
    form->Bind(m.data(), nullptr);
    form->RefreshBoxes();
    // Unbinding comes after the refresh so the fields keep the old numbers: row 1 of column 1
    // still reads 6.000000, from element 5, after fifty updates without a matrix.
    form->Bind(nullptr, nullptr);
    Type(0, 0, "42");
    EXPECT_EQ(m, Counting()) << "an unbound matrix is left alone";
    EXPECT_EQ(UpdatesUntilRefresh(), 0) << "the refresh writes nothing";
    EXPECT_EQ(Field(1, 1), "6.000000");
}

TEST_F(MatrixFormTest, EditsOnAnotherThreadAndRefreshesOnThisOneExchangeWholeValues) {
    Doubles m = Identity();
    form->Bind(m.data(), nullptr);
    form->RefreshBoxes();
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        while (!stop) {
            // Between these two calls a refresh may put the matrix's own value back into the
            // field, so ApplyBoxes can write either 1 or 3.5; both outcomes are accepted below.
            form->boxes[3][3]->SetText("3.5");
            form->ApplyBoxes();
        }
    });
    for (int i = 0; i < 200; ++i) form->RefreshBoxes();
    stop = true;
    // The matrix is a plain array on this stack: the editor has to be finished before the array is
    // read here and before it goes away.
    editor.join();
    EXPECT_TRUE(m[15] == 1.0 || m[15] == 3.5) << m[15];
    m[15] = 1.0;
    EXPECT_EQ(m, Identity()) << "the other elements only ever went round unchanged";
}
