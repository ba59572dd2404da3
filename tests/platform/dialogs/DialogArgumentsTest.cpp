// What zenity and kdialog are asked to show, checked as argument vectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialogs/DialogArguments.h"
#include "platform/support/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;
using platform::FileDialogKind;
using platform::FileDialogRequest;
using Arguments = std::vector<std::string>;
using platformtest::WithNuls;

// The STL export's filter.
const std::string kStlFilter = WithNuls("STL File (*.stl)\0*.stl\0All Files (*.*)\0*.*\0");

// A folder of the scratch area the dialogs may start in.
class DialogFolders : public ::testing::Test {
protected:
    // The folders are made relative to the current directory, which the later relative requests
    // such as "Exports\\" also start from.
    void SetUp() override {
        // Both levels come from one call, and folders that already exist are no error, so the
        // set-up can run again before each test of the fixture.
        fs::create_directories("Exports/Meshes");
        // The results are compared as text, so the expected path must be absolute and normalised.
        // It has no slash at its end; the tests append "/" or "/Meshes" themselves.
        exports_ = fs::absolute("Exports").lexically_normal().string();
    }
    std::string exports_;
    // Nothing here creates this folder. It is handed in as the fallback, and the expected values
    // repeat it as text.
    const std::string home_ = "/home/reader";
};

// Texts and patterns alternate in the list, each ended by a NUL, so four strings give two pairs.
// The cases below cover a full list, a list cut short by an empty entry, a lone text and no text.
TEST(FilterPairs, SplitsTheNulSeparatedListIntoDisplayTextAndPattern) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(platform::FilterPairs(kStlFilter),
              (Pairs{{"STL File (*.stl)", "*.stl"}, {"All Files (*.*)", "*.*"}}));
    // The list ends at the double NUL, whatever follows it.
    EXPECT_EQ(platform::FilterPairs(WithNuls("A\0*.a\0\0B\0*.b\0")), (Pairs{{"A", "*.a"}}));
    // The constructor's default names an entry without a pattern.
    EXPECT_EQ(platform::FilterPairs("All Files (*.*)"), (Pairs{{"All Files (*.*)", "*"}}));
    // An empty filter gives no pairs at all, rather than one pair with an empty text and the
    // pattern "*".
    EXPECT_TRUE(platform::FilterPairs("").empty());
}

// Each letter becomes a bracket with its lower and upper case, so a case-sensitive match still
// finds "SKULL.STL" for "*.stl".
TEST(HostPattern, MatchesEveryFileForStarDotStarAndLettersInEitherCase) {
    // Taken literally, "*.*" would demand a dot and hide a file named "README", so it becomes a
    // plain "*".
    EXPECT_EQ(platform::HostPattern("*.*"), "*");
    EXPECT_EQ(platform::HostPattern("*.stl"), "*.[sS][tT][lL]");
    EXPECT_EQ(platform::HostPattern("*.DCM"), "*.[dD][cC][mM]");
    // Digits, the underscore, the dot and the wildcard are copied as they are: "x3d" turns into
    // "[xX]3[dD]", with the 3 untouched.
    EXPECT_EQ(platform::HostPattern("IM_0?.x3d"), "[iI][mM]_0?.[xX]3[dD]");
}

// The fallback is returned exactly as it was passed in, without a slash added.
TEST_F(DialogFolders, ADriveTextOrAMissingFolderOpensInTheHomeFolder) {
    EXPECT_EQ(platform::DialogFolder("c:\\", home_), home_);
    EXPECT_EQ(platform::DialogFolder("", home_), home_);
    EXPECT_EQ(platform::DialogFolder("No Such Folder\\", home_), home_);
    // A file is no folder to open in.
    std::ofstream("Exports/file.txt") << "x";
    EXPECT_EQ(platform::DialogFolder("Exports\\file.txt", home_), home_);
}

TEST_F(DialogFolders, AnExistingFolderOpensAsAnAbsolutePathWhateverItsCase) {
    // The backslash counts as a separator and the one at the end is dropped, so the result equals
    // exports_ without a closing slash.
    EXPECT_EQ(platform::DialogFolder("Exports\\", home_), exports_);
    // The lower-case request finds the folders made in SetUp, and the answer carries their
    // spelling on disk, "Exports/Meshes", not the one asked for.
    EXPECT_EQ(platform::DialogFolder("exports\\meshes", home_), exports_ + "/Meshes");
}

// One request is changed step by step, so each expectation builds on the fields set before it.
TEST_F(DialogFolders, TheStartPathProposesTheNameInTheFolder) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.folder = "Exports\\";
    // Without a name the path ends in a slash, which marks it as a folder to open in rather than a
    // file to propose.
    EXPECT_EQ(platform::DialogStartPath(request, home_), exports_ + "/");
    request.proposedName = "skull.stl";
    EXPECT_EQ(platform::DialogStartPath(request, home_), exports_ + "/skull.stl");
    // A previous choice keeps its own folder while that exists...
    request.proposedName = exports_ + "/Meshes/jaw.stl";
    // The name's own folder wins over request.folder here. Only that folder has to exist: jaw.stl
    // itself is never created.
    EXPECT_EQ(platform::DialogStartPath(request, home_), exports_ + "/Meshes/jaw.stl");
    // ...and moves to the dialog's folder when it is gone.
    request.proposedName = "/no/such/folder/jaw.stl";
    EXPECT_EQ(platform::DialogStartPath(request, home_), exports_ + "/jaw.stl");
    // Now neither folder can be used: the one in the name is missing and the dialog's is a drive
    // text. The last part of the name still survives, giving "/home/reader/jaw.stl".
    request.folder = "c:\\";
    EXPECT_EQ(platform::DialogStartPath(request, home_), home_ + "/jaw.stl");
}

// The request's folder stays unset, so the home folder is the start. The proposed name must not
// show up, since a folder dialog has no file to name.
TEST_F(DialogFolders, AFolderDialogStartsInTheFolderWithoutAName) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Folder;
    request.proposedName = "ignored";
    EXPECT_EQ(platform::DialogStartPath(request, home_), home_ + "/");
}

TEST(ZenityArguments, OpenDialogWithTitleFiltersAndOwner) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = "Import Mesh";
    request.filter = kStlFilter;
    // The window id is passed on in decimal: 0x2a00005 is 44040192 + 5, hence "--attach=44040197"
    // below.
    request.owner = 0x2a00005;
    // The whole vector is compared, so the order of the options counts as well. Each filter
    // pattern has gone through the same conversion as in HostPattern: "*.stl" gains brackets and
    // "*.*" shrinks to "*".
    EXPECT_EQ(platform::ZenityArguments(request, "/data/"),
              (Arguments{"zenity", "--file-selection", "--title=Import Mesh", "--filename=/data/",
                         "--file-filter=STL File (*.stl) | *.[sS][tT][lL]",
                         "--file-filter=All Files (*.*) | *", "--attach=44040197"}));
}

TEST(ZenityArguments, SaveDialogConfirmsOverwritingAndTakesTheDefaultTitleWhenEmpty) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    // One entry may hold several patterns separated by semicolons. They are converted one by one
    // and joined with blanks, as zenity expects them. With no title set, the vector has no --title
    // option.
    request.filter = WithNuls("Images\0*.png;*.jpg\0");
    EXPECT_EQ(platform::ZenityArguments(request, "/data/shot.png"),
              (Arguments{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                         "--filename=/data/shot.png",
                         "--file-filter=Images | *.[pP][nN][gG] *.[jJ][pP][gG]"}));
}

TEST(ZenityArguments, FolderDialogHasNoFiltersAndNoOwnerWhenNoneIsGiven) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Folder;
    // The filter is set on purpose, to show that a folder dialog leaves it out.
    request.filter = kStlFilter;
    EXPECT_EQ(platform::ZenityArguments(request, "/home/reader/"),
              (Arguments{"zenity", "--file-selection", "--directory",
                         "--filename=/home/reader/"}));
}

TEST(ZenityArguments, TextsPassAsSingleArgumentsWithoutQuoting) {
    // No shell reads the vector: blanks, quotes and dollars stay as they are.
    FileDialogRequest request;
    request.title = "Save \"$HOME\" `x`; rm";
    // Only the title is set, so it stands at index 2, behind the program and --file-selection, and
    // the start path follows at index 3.
    const Arguments arguments = platform::ZenityArguments(request, "/a b/c'd");
    EXPECT_EQ(arguments[2], "--title=Save \"$HOME\" `x`; rm");
    EXPECT_EQ(arguments[3], "--filename=/a b/c'd");
}

TEST(KdialogArguments, EachKindWithKdesFilterLines) {
    FileDialogRequest request;
    request.title = "Export";
    request.filter = kStlFilter;
    request.owner = 7;
    request.kind = FileDialogKind::Save;
    // Here the pattern stands before the bar and the text after it, and all entries share one
    // argument, separated by line feeds. "*.stl" stays without letter brackets, while "*.*" still
    // becomes "*".
    EXPECT_EQ(platform::KdialogArguments(request, "/data/a.stl"),
              (Arguments{"kdialog", "--title", "Export", "--attach", "7", "--getsavefilename",
                         "/data/a.stl", "*.stl|STL File (*.stl)\n*|All Files (*.*)"}));
    request.kind = FileDialogKind::Open;
    // Index 5 follows from the two options before it: the program is 0, --title and its value are
    // 1 and 2, --attach and its value are 3 and 4.
    EXPECT_EQ(platform::KdialogArguments(request, "/data/")[5], "--getopenfilename");
    // Clearing the request drops the title, filter and owner, so the folder case also shows that
    // unset fields leave no arguments behind.
    request = {};
    request.kind = FileDialogKind::Folder;
    EXPECT_EQ(platform::KdialogArguments(request, "/home/reader/"),
              (Arguments{"kdialog", "--getexistingdirectory", "/home/reader/"}));
}

}  // namespace
