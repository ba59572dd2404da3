// The scene documents of a scan set: the alignment document written on a
// transform change and read back on a change of volumes, its early ends,
// the presets document, the reorientations and the visibility block.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/support/DataSynkFixture.h"
#include "foundation/paths/NativePath.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "volume/data/XmlFileReplacement.h"
#include "foundation/time/Clock.h"
#include "gl/view/CurrentDrawSettings.h"
#include "volume/elements/ElementSignals.h"
#include "volume/presentation/PresentationSetting.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "volume/set/VolumeTexture.h"

namespace {

// A quarter radian about y. It is neither the identity nor its own transpose, so a rotation that
// is dropped or written with rows and columns swapped fails the comparisons.
const glm::dmat4 Turned = glm::rotate(glm::dmat4(1.0), 0.25, glm::dvec3(0.0, 1.0, 0.0));
// The components are exact in binary, so the halves and whole multiples used below bring no
// rounding. Multiplying scales w as well: Moved * 10.0 ends in 10, not 1.
const glm::dvec4 Moved(10.5, -4.25, 2.125, 1.0);
const glm::dvec4 Origin(0.0, 0.0, 0.0, 1.0);

// Compares within 1e-6, because the values may have passed through decimal text in a document. glm
// takes the column first, so a failure prints the column and then the row.
void ExpectNear(const glm::dmat4& a, const glm::dmat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-6) << c << "," << r;
}
void ExpectNear(const glm::dvec4& a, const glm::dvec4& b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

// Fixture for tests that share process-wide state: the save switches, the preset list and the task
// queue are put in order around each test. The helpers fetch the body area, the volume set and its
// first volume anew at each call, so a test that reopens the body area does not go on using the
// earlier objects.
class DataSynkDocuments : public synktest::DataSynkFixture {
protected:
    void SetUp() override {
        DataSynkFixture::SetUp();
        NoSaveFiles = false;
        DataSynk::PresetSavingEnabled = true;
        { const PresentationSettingsAccess list; list->clear(); }
    }
    void TearDown() override {
        // Tasks still waiting run here, before the switches are put back and the base fixture is
        // torn down, so they see the settings of their own test and none is left over for the next
        // one.
        RenderTaskQueue::RunAll();
        NoSaveFiles = false;
        DataSynk::PresetSavingEnabled = true;
        { const PresentationSettingsAccess list; list->clear(); }
        DataSynkFixture::TearDown();
    }
    // Body area 1 with its bitmap scan, the tasks of the load drained.
    void Open() {
        synk->LoadBodyArea(1, 0, -1);
        RunStructureLoad();
        // Unless saving is off or there is no scan, this drain also writes the alignment document
        // of the newly opened set, and later steps count on finding that file.
        RenderTaskQueue::RunAll();
    }
    std::shared_ptr<BodyArea> Area() const { return synk->GetBodyArea(); }
    std::shared_ptr<VolumeTexture> Volumes() const { return synk->GetVolumeTexture(); }
    // Locks a weak pointer, so it gives null once the volume is gone. The set itself must exist,
    // so this is not for tests that open without a scan.
    BasicVolumeTexture::Pointer First() const { return Volumes()->GetFirst().lock(); }
    std::filesystem::path Native(const String& path) const { return ToNativePath(path); }
    // The path is asked for at each call, because the document belongs to the scan set that is
    // open; call it after Open.
    std::filesystem::path AlignmentFile() const { return Native(synk->DocumentPath("Alignment.")); }
    bool AlignmentsFolderExists() const { return std::filesystem::exists(scope.Native("Alignments")); }
    void WriteAlignment(const std::string& text) const {
        // The load under test may be given a document whose folder does not exist yet, and an
        // ofstream does not create folders. The stream is a temporary, so the text is flushed and
        // the file closed before the helper returns.
        std::filesystem::create_directories(AlignmentFile().parent_path());
        std::ofstream(AlignmentFile(), std::ios::trunc) << text;
    }
    // Template, view, set and first volume moved away from identity.
    void Misalign() {
        // Each value set here differs from the one a reset gives, so a field that a save or a load
        // leaves out shows up. The transform setters also leave a save waiting in the queue until
        // the next drain.
        Area()->SetTemplateTransform(Turned, Moved, glm::dvec4(2.0, 3.0, 4.0, 1.0));
        // The transpose of a rotation is its inverse, so the view turns the opposite way from the
        // template and the two cannot be mixed up unnoticed. Negating Moved makes w -1 too.
        Area()->SetViewTransform(glm::transpose(Turned), -Moved, 1.5);
        Volumes()->SetGlobalTransform(Turned, Moved * 0.5, glm::dvec4(0.5, 0.5, 0.5, 1.0));
        First()->SetLocalTransform(Turned, glm::dvec4(1.0, 2.0, 3.0, 1.0), glm::dvec4(1.5), glm::dvec4(4.0, 5.0, 6.0, 1.0));
        First()->transferFunction.SetWindowMinimum(0.125f);
        First()->transferFunction.SetWindowMaximum(0.75f);
        First()->lowerThreshold = 0.25f;
        First()->upperThreshold = 0.875f;
    }
    // Counts the waiting tasks by the name they were posted under, each match adding 1. If the
    // task is renamed, this gives 0 and the checks that expect 0 would pass without meaning
    // anything.
    std::size_t WaitingSaves() const {
        std::size_t n = 0;
        for (const String& name : RenderTaskQueue::WaitingNames()) n += name == "DataSynk::SaveAlignmentInformation";
        return n;
    }
};

}  // namespace

// --- When documents are written ---

struct Silence {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    std::string name;
    bool noSaveFiles;
    bool noScan;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Silence& s, std::ostream* os) { *os << s.name; }

class DataSynkSilentDocuments : public DataSynkDocuments, public ::testing::WithParamInterface<Silence> {};

TEST_P(DataSynkSilentDocuments, NothingAppearsUnderAlignmentsHoweverTheTransformsChange) {
    // Both switches are set before Open, since the load itself saves the reset alignment.
    NoSaveFiles = GetParam().noSaveFiles;
    NoBodyAreaTexture = GetParam().noScan;
    Open();
    for (int i = 0; i < 3; ++i) {
        // The factor makes the translation differ on each pass, so each pass is a real change that
        // could post a save, and the drain below would carry it out.
        Area()->SetTemplateTransform(Turned, Moved * double(i), glm::dvec4(1.0));
        // Without a scan there may be no volume set to transform.
        if (Volumes()) Volumes()->SetGlobalTransform(Turned, Moved, glm::dvec4(1.0));
        RenderTaskQueue::RunAll();
    }
    synk->ResetAlignments();
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(synk->SavePresets()) << "nothing to save is no failure";
    // Looks for the folder and not just the document, so even an empty folder made on the way to a
    // save that was then given up would fail the test.
    EXPECT_FALSE(AlignmentsFolderExists());
}

INSTANTIATE_TEST_SUITE_P(Silences, DataSynkSilentDocuments,
                         ::testing::Values(Silence{"WithoutAScan", false, true},
                                           Silence{"WithNoSaveFiles", true, false}),
                         [](const ::testing::TestParamInfo<Silence>& info) { return info.param.name; });

TEST_F(DataSynkDocuments, TenTransformChangesInOneFrameSaveOnceAtTheNextDrain) {
    Open();
    ASSERT_TRUE(std::filesystem::exists(AlignmentFile())) << "the load saves the reset alignment";
    // With the file from the load out of the way, its return can only come from the changes below.
    std::filesystem::remove(AlignmentFile());
    // The factors run from 1 to 10, so the last translation is (105, -42.5, 21.25, 10), the one
    // looked for in the file at the end.
    for (int i = 0; i < 10; ++i) Area()->SetTemplateTransform(Turned, Moved * double(i + 1), glm::dvec4(1.0));
    EXPECT_EQ(WaitingSaves(), 1u);
    // The setters only post the save: nothing reaches the disc until the queue is drained.
    EXPECT_FALSE(std::filesystem::exists(AlignmentFile()));
    RenderTaskQueue::RunAll();
    ASSERT_TRUE(std::filesystem::exists(AlignmentFile()));
    EXPECT_NE(testsupport::ReadFileText(AlignmentFile().string()).find(Vec4ToString(Moved * 10.0)), std::string::npos)
        << "the last change is the one written";
}

// --- The alignment document ---

TEST_F(DataSynkDocuments, TransformsAndThresholdsSavedResetAndLoadedBack) {
    Open();
    Misalign();
    First()->SetFixedMatrix(glm::translate(glm::dmat4(1.0), glm::dvec3(3.0, -2.0, 7.0)) * Turned);
    // A direct call, not a posted task, so the document is on disc when it returns and the reset
    // below cannot get into it.
    synk->SaveAlignmentInformation();
    // Copies of the live values taken before the reset, to compare with what the load brings back.
    const BodyArea::TemplateTransform templ = Area()->GetTemplateTransform();
    const BodyArea::UniformTransform view = Area()->GetViewTransform();
    const VolumeTexture::GlobalTransform global = Volumes()->GetGlobalTransform();
    const LocalPlacement local = First()->GetLocalPlacement();

    // The reset's own save is still waiting: the load reads what was saved.
    Area()->ResetAlignment();
    Volumes()->SetGlobalTransform(glm::dmat4(1.0), Origin, glm::dvec4(1.0));
    First()->SetLocalTransform(glm::dmat4(1.0), Origin, glm::dvec4(1.0), Origin);
    // The thresholds go back to the full range, so 0.25 and 0.875 below can come only from the
    // document.
    First()->lowerThreshold = 0.0f;
    First()->upperThreshold = 1.0f;
    synk->LoadAlignmentInformation();

    ExpectNear(Area()->GetTemplateTransform().rotation, templ.rotation);
    ExpectNear(Area()->GetTemplateTransform().translation, templ.translation);
    ExpectNear(Area()->GetTemplateTransform().scale, templ.scale);
    ExpectNear(Area()->GetViewTransform().rotation, view.rotation);
    ExpectNear(Area()->GetViewTransform().translation, view.translation);
    EXPECT_NEAR(Area()->GetViewTransform().scale, view.scale, 1e-6);
    ExpectNear(Volumes()->GetGlobalTransform().rotation, global.rotation);
    ExpectNear(Volumes()->GetGlobalTransform().translation, global.translation);
    ExpectNear(Volumes()->GetGlobalTransform().scale, global.scale);
    ExpectNear(First()->GetLocalPlacement().rotation, local.rotation);
    ExpectNear(First()->GetLocalPlacement().translation, local.translation);
    ExpectNear(First()->GetLocalPlacement().scale, local.scale);
    ExpectNear(First()->GetOrigin(), glm::dvec4(4.0, 5.0, 6.0, 1.0));
    EXPECT_FLOAT_EQ(First()->transferFunction.GetWindowMinimum(), 0.125f);
    EXPECT_FLOAT_EQ(First()->transferFunction.GetWindowMaximum(), 0.75f);
    EXPECT_FLOAT_EQ(First()->lowerThreshold.load(), 0.25f);
    EXPECT_FLOAT_EQ(First()->upperThreshold.load(), 0.875f);
    // The queue has not been drained since Open, yet the changes by Misalign, by the reset and by
    // the load leave a single save waiting.
    EXPECT_EQ(WaitingSaves(), 1u) << "the load's transform signals post one save after it";
}

TEST_F(DataSynkDocuments, AnIndependentReaderFindsTheOrderAndTheInvertedFixedMatrices) {
    Open();
    Misalign();
    const glm::dmat4 fixed = glm::translate(glm::dmat4(1.0), glm::dvec3(3.0, -2.0, 7.0)) * Turned;
    First()->SetFixedMatrix(fixed);
    synk->SaveAlignmentInformation();
    // The single quotes keep a path with spaces together as one argument.
    const testsupport::ToolRun run = testsupport::RunPythonTool("alignment_check.py", "'" + AlignmentFile().string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Builds the line the tool should print for a matrix: its name, then sixteen numbers column by
    // column with four decimals, so 10.5 becomes 10.5000. The comparison is on exact text, so this
    // format and the tool's must change together.
    const auto line = [](const char* name, const glm::dmat4& m) {
        std::string text = name;
        char number[32];
        for (int i = 0; i < 16; ++i) {
            std::snprintf(number, sizeof number, " %.4f", glm::value_ptr(m)[i]);
            text += number;
        }
        return text + "\n";
    };
    // The matrices are expected as the program holds them, not inverted: the set's base matrix for
    // Global and the fixed matrix given above for Local. The first two lines pin the order of the
    // elements at the top and inside Scans.
    EXPECT_EQ(run.output, "top Template View Scans\nscans Global Local Thresholds\n" +
                              line("Global", Volumes()->GetBaseMatrix()) + line("Local", fixed));
}

struct Partial {
    // Names the test and also picks the branch in the test body: a row called ViewWithoutScale
    // checks the view, any other name checks the thresholds.
    std::string name;
    std::string document;
};
void PrintTo(const Partial& p, std::ostream* os) { *os << p.name; }

class DataSynkPartialDocuments : public DataSynkDocuments, public ::testing::WithParamInterface<Partial> {};

// Lighting and presets documents of the open set that a load takes in:
// shininess 3 and one preset titled "Kept"; the live values back at their
// defaults.
void SaveLightingAndPresets(DataSynk& synk) {
    LightingSettings changed = LightingSettings::SceneDefaults();
    changed.LightingShininess = 3.0f;
    // SaveFile is given only a path, so the settings to be written have to be the current ones
    // first.
    CurrentLighting.Set(changed);
    ASSERT_TRUE(LightingSettings::SaveFile(synk.DocumentPath("Lighting.")));
    // Back to the defaults, so a shininess of 3 found later must have been read from the document.
    CurrentLighting.Set(LightingSettings::SceneDefaults());
    { const PresentationSettingsAccess list; list->assign(1, PresentationSetting{}); list->back().Title = "Kept"; }
    // A fatal check in a helper leaves only the helper; the calling test carries on and fails at
    // its later checks.
    ASSERT_TRUE(synk.SavePresets());
    { const PresentationSettingsAccess list; list->clear(); }
}

void ExpectLightingAndPresetsLoaded() {
    EXPECT_EQ(CurrentLighting.Copy().LightingShininess, 3.0f);
    const PresentationSettingsAccess list;
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().Title, "Kept");
}

// Documents that stop early, each with the one effect it must have. What the
// document lacks is logged; the set's lighting and presets, documents of
// their own, are read all the same.
TEST_F(DataSynkDocuments, OnlyTemplateRestoresTheTemplateLogsWhatIsMissingAndReadsLightingAndPresets) {
    Open();
    SaveLightingAndPresets(*synk);
    // The doubled backslashes put single ones into the file as separators. There is no Rotate
    // attribute, and the load is expected to read that as the identity.
    WriteAlignment("<Template Version=\"1\" Translate=\"10\\0\\0\\1\" Scale=\"2\\2\\2\\1\"/>\n");
    // The document has no Scans element, so this transform has to survive the load; it is compared
    // with Moved below.
    Volumes()->SetGlobalTransform(Turned, Moved, glm::dvec4(1.0));
    testsupport::LogCapture log;
    synk->LoadAlignmentInformation();
    ExpectNear(Area()->GetTemplateTransform().translation, glm::dvec4(10.0, 0.0, 0.0, 1.0));
    ExpectNear(Area()->GetTemplateTransform().scale, glm::dvec4(2.0, 2.0, 2.0, 1.0));
    ExpectNear(Area()->GetTemplateTransform().rotation, glm::dmat4(1.0));
    ExpectNear(Volumes()->GetGlobalTransform().translation, Moved);
    EXPECT_TRUE(log.HasMessage("Alignment document read only in part: " + synk->DocumentPath("Alignment.") +
                               " (no \"View\" element; the rest keeps its values)"))
        << testing::PrintToString(log.Messages());
    ExpectLightingAndPresetsLoaded();
}

// A damaged alignment document: nothing of it is applied, a line names the
// file and the parser's reason with its line, and the lighting and presets
// are loaded all the same. The user's file is left as it was.
TEST_F(DataSynkDocuments, ADamagedAlignmentDocumentIsLoggedAndTheLightingAndPresetsStillLoad) {
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::string whole = "<Template Version=\"1\" Translate=\"10\\0\\0\\1\"/>\n";
    for (const Case& c : {Case{"unclosed element", "<Template Version=\"1\">\n<View/>\n", "XML_ERROR_PARSING at line 1"},
                          Case{"cut inside a tag", whole.substr(0, 30), "XML_ERROR_PARSING"},
                          Case{"empty file", "", "XML_ERROR_EMPTY_DOCUMENT"},
                          Case{"a stray '<' after the end", whole + "<", "XML_ERROR_PARSING"}}) {
        // Adds the name of the case to any failure in this round, since all the cases share one
        // test.
        SCOPED_TRACE(c.name);
        Open();
        SaveLightingAndPresets(*synk);
        WriteAlignment(c.text);
        const std::string before = testsupport::ReadFileText(AlignmentFile());
        const auto templateBefore = Area()->GetTemplateTransform();
        testsupport::LogCapture log;
        synk->LoadAlignmentInformation();
        ExpectNear(Area()->GetTemplateTransform().translation, templateBefore.translation);
        bool named = false;
        // The start of the message has to match exactly, while the reason may stand anywhere after
        // it, so further detail from the parser does no harm.
        for (const std::string& message : log.Messages())
            named = named || (message.starts_with("Alignment document not loaded: " +
                                                   std::string(synk->DocumentPath("Alignment.")) + " (") &&
                              message.find(c.reason) != std::string::npos);
        EXPECT_TRUE(named) << testing::PrintToString(log.Messages());
        ExpectLightingAndPresetsLoaded();
        // Gives any waiting save the chance to write over the damaged file before its bytes are
        // compared.
        RenderTaskQueue::RunAll();
        EXPECT_EQ(testsupport::ReadFileText(AlignmentFile()), before) << "the user's file as it was";
        { const PresentationSettingsAccess list; list->clear(); }
    }
}

TEST_F(DataSynkDocuments, ACompleteDocumentAlsoReadsTheLightingAndThePresets) {
    Open();
    // Writes all the elements, so this load runs to the end of the document, unlike the ones that
    // stop early.
    synk->SaveAlignmentInformation();
    SaveLightingAndPresets(*synk);
    synk->LoadAlignmentInformation();
    ExpectLightingAndPresetsLoaded();
}

TEST_P(DataSynkPartialDocuments, ReadsAsTheTableSays) {
    Open();
    WriteAlignment(GetParam().document);
    // A value below the lower threshold of 0.5 and unlike the expected 1.0, so the upper threshold
    // cannot pass by being left alone.
    First()->upperThreshold = 0.3f;
    synk->LoadAlignmentInformation();
    if (GetParam().name == "ViewWithoutScale") {
        // A missing Scale reads as 0. It is checked straight after the load, as the body area's
        // next frame update would turn a scale of 0 into 1.
        EXPECT_EQ(Area()->GetViewTransform().scale, 0.0);
    } else {
        EXPECT_FLOAT_EQ(First()->lowerThreshold.load(), 0.5f);
        // Both threshold rows end here: with 0.5 and 0.5 the upper one is opened to 1, and with no
        // ThresholdHigh it reads as 1.
        EXPECT_FLOAT_EQ(First()->upperThreshold.load(), 1.0f);
    }
}

namespace {
// Stops inside the View tag, so each row finishes it, either closing it at once or adding a Scale
// first.
const std::string Head = "<Template Version=\"1\"/>\n<View Version=\"1\" Translate=\"0\\0\\0\\1\"";
// Left open as well: the row adds its Thresholds and the closing tag. Global and Local carry no
// attributes.
const std::string Scans = "<Scans Version=\"1\"><Global/><Local/>";
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Documents, DataSynkPartialDocuments,
    ::testing::Values(Partial{"ViewWithoutScale", Head + "/>\n"},
                      Partial{"EqualThresholdsOpenTheUpperOne",
                              Head + " Scale=\"1\"/>\n" + Scans +
                                  "<Thresholds Threshold=\"0.5\" ThresholdHigh=\"0.5\"/></Scans>\n"},
                      Partial{"MissingThresholdHighReadsOne",
                              Head + " Scale=\"1\"/>\n" + Scans + "<Thresholds Threshold=\"0.5\"/></Scans>\n"}),
    [](const ::testing::TestParamInfo<Partial>& info) { return info.param.name; });

TEST_F(DataSynkDocuments, AfterResettingTheDocumentHoldsIdentityTransforms) {
    Open();
    Misalign();
    // Puts the misaligned document on disc first, so the identity values found later must have
    // been written by the reset.
    RenderTaskQueue::RunAll();
    synk->ResetAlignments();
    RenderTaskQueue::RunAll();
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(AlignmentFile().c_str()), tinyxml2::XML_SUCCESS);
    const std::string identity = MatrixToString(glm::value_ptr(glm::dmat4(1.0)));
    const std::string origin = Vec4ToString(Origin), one = Vec4ToString(glm::dvec4(1.0));
    const tinyxml2::XMLElement* t = document.FirstChildElement("Template");
    const tinyxml2::XMLElement* v = document.FirstChildElement("View");
    const tinyxml2::XMLElement* g = document.FirstChildElement("Scans")->FirstChildElement("Global");
    for (const tinyxml2::XMLElement* e : {t, v, g}) {
        EXPECT_EQ(std::string(e->Attribute("Rotate")), identity) << e->Name();
        EXPECT_EQ(std::string(e->Attribute("Translate")), origin) << e->Name();
    }
    EXPECT_EQ(std::string(t->Attribute("Scale")), one);
    // The view has one uniform scale and writes a single number, while the template and the set
    // write four.
    EXPECT_EQ(std::string(v->Attribute("Scale")), "1.000000");
    EXPECT_EQ(std::string(g->Attribute("Scale")), one);
}

// A save killed at any point leaves the old document or the new one, whole.
TEST_F(DataSynkDocuments, ASaveKilledMidwayLeavesAWholeDocument) {
    Open();
    synk->SaveAlignmentInformation();
    const std::string old = testsupport::ReadFileText(AlignmentFile().string());
    Misalign();
    synk->SaveAlignmentInformation();
    const std::string changed = testsupport::ReadFileText(AlignmentFile().string());
    // If the two states gave the same text, the saves in the child would have nothing to replace
    // and the kills would prove nothing.
    ASSERT_NE(old, changed);
    for (int round = 0; round < 20; ++round) {
        // The child gets a copy of the open scene and writes to the same file on disc, while the
        // parent only waits and reads.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternate the two documents as fast as saves go, until killed.
            for (int i = 0;; ++i) {
                // Each save needs a real change, because an unchanged alignment is not written at
                // all.
                if (i % 2)
                    Area()->SetTemplateTransform(Turned, Moved, glm::dvec4(2.0, 3.0, 4.0, 1.0));
                else
                    Area()->SetTemplateTransform(glm::dmat4(1.0), Origin, glm::dvec4(1.0));
                synk->SaveAlignmentInformation();
            }
        }
        // The wait grows from 5 ms in the first round to 62 ms in the last, so the kills fall at
        // different points of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 3));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Returns once the child has ended, so nothing is writing while the file is read; it also
        // reaps the process.
        waitpid(child, &status, 0);
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.LoadFile(AlignmentFile().c_str()), tinyxml2::XML_SUCCESS) << "round " << round;
        // Scans is the last element at the top of the document, so finding it shows that the end
        // was written too.
        ASSERT_NE(document.FirstChildElement("Scans"), nullptr) << "round " << round;
    }
}

// --- Presets ---

TEST_F(DataSynkDocuments, TwoPresetsRoundTripAndTheLoadIsAnnouncedOnce) {
    Open();
    {
        const PresentationSettingsAccess list;
        list->resize(2);
        (*list)[0].Title = "Front";
        (*list)[0].Hotkey = 112;
        (*list)[1].Title = "Side";
        (*list)[1].ElementStatuses.push_back(ElementStatus{2000205, true, false, Color()});
    }
    ASSERT_TRUE(synk->SavePresets());
    { const PresentationSettingsAccess list; list->clear(); list->emplace_back(); }
    int announced = 0;
    // The scoped connection ends with the test, so the slot cannot outlive the counter it refers
    // to.
    const boost::signals2::scoped_connection c = synk->PresentationSettingsLoaded.connect([&] { ++announced; });
    ASSERT_TRUE(synk->LoadPresets(synk->DocumentPath("Presets.")));
    // Loaded twice before any drain, to show that the two announcements merge into one.
    ASSERT_TRUE(synk->LoadPresets(synk->DocumentPath("Presets.")));
    {
        const PresentationSettingsAccess list;
        // One blank entry was in the list before the loads, so appending would have given three
        // after the first load and five after the second.
        ASSERT_EQ(list->size(), 2u) << "the list is replaced, not appended to";
        EXPECT_EQ((*list)[0].Title, "Front");
        EXPECT_EQ((*list)[0].Hotkey, 112);
        EXPECT_EQ((*list)[1].Title, "Side");
        ASSERT_EQ((*list)[1].ElementStatuses.size(), 1u);
        EXPECT_EQ((*list)[1].ElementStatuses[0].ElementUID, 2000205);
    }
    EXPECT_EQ(announced, 0) << "announced on the main thread's next drain";
    RenderTaskQueue::RunAll();
    EXPECT_EQ(announced, 1);
}

TEST_F(DataSynkDocuments, APresetsDocumentReadsAsManyRecordsAsItHolds) {
    // The program's paths use backslashes, so they go through ToNativePath wherever the standard
    // library opens the file.
    const String path = WorkingDirectory + "\\Presets.xml";
    const auto load = [&](const std::string& text) {
        std::ofstream(ToNativePath(path), std::ios::trunc) << text;
        EXPECT_TRUE(synk->LoadPresets(path));
        const PresentationSettingsAccess list;
        return list->size();
    };
    // Count says 3 but only two records follow: the size comes from the records found, not from
    // the attribute.
    EXPECT_EQ(load("<Root Count=\"3\"><PresentationSetting Title=\"a\"/><PresentationSetting Title=\"b\"/></Root>"), 2u);
    // A root of another name still counts as a successful load, and it leaves the list empty,
    // although the load before left two entries in it.
    EXPECT_EQ(load("<Other Count=\"1\"><PresentationSetting/></Other>"), 0u);
    EXPECT_FALSE(synk->LoadPresets(WorkingDirectory + "\\Missing.xml"));
}

TEST_F(DataSynkDocuments, WithSavingOffPresetsReportSuccessAndWriteNothing) {
    DataSynk::PresetSavingEnabled = false;
    const String path = WorkingDirectory + "\\Presets.xml";
    EXPECT_TRUE(synk->WritePresetsFile(path));
    EXPECT_FALSE(std::filesystem::exists(ToNativePath(path)));
}

TEST_F(DataSynkDocuments, APresetsSaveWhileALoadRunsOnAnotherThreadIsRefused) {
    const String path = WorkingDirectory + "\\Presets.xml";
    // The file has to exist, so that a load below can fail only by being refused.
    ASSERT_TRUE(synk->WritePresetsFile(path));
    // Declared outside the block on purpose. The destructor of a future from std::async waits for
    // its thread, and inside the block it would run while the list is still held, so after an
    // early exit both sides would wait for ever.
    std::future<bool> loaded;
    {
        // The load waits for the list inside its busy mark.
        const PresentationSettingsAccess held;
        // The load is itself refused while a probing save below is inside:
        // it tries again until it gets in, and then stays in.
        loaded = std::async(std::launch::async, [&] {
            // Up to 20000 tries with at least 200 microseconds between them, so some four seconds
            // before it gives up, longer than the two seconds or so of probing below.
            for (int i = 0; i < 20000; ++i) {
                if (synk->LoadPresets(path)) return true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return false;
        });
        // Refused at once while the load is inside; the load may not have
        // reached its mark yet, so ask until it has.
        bool refused = false;
        for (int i = 0; i < 2000 && !refused; ++i) {
            refused = !synk->WritePresetsFile(path);
            if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(refused);
        // Certain by now: the load that caused the refusal cannot finish while this thread holds
        // the list.
        EXPECT_FALSE(synk->LoadPresets(path)) << "a second load is refused too";
    }
    // The end of the block has released the list, so the load can finish and get() returns its
    // result.
    EXPECT_TRUE(loaded.get());
    EXPECT_TRUE(synk->WritePresetsFile(path)) << "free again once the load has ended";
}

TEST_F(DataSynkDocuments, AFailedPresetsWriteKeepsTheOldFileAndReportsFalse) {
    const String path = WorkingDirectory + "\\Presets.xml";
    ASSERT_TRUE(synk->WritePresetsFile(path));
    const std::string old = testsupport::ReadFileText(ToNativePath(path));
    { const PresentationSettingsAccess list; list->emplace_back(); }
    // A folder where the temporary file would go: the write fails however
    // privileged the test runs.
    std::filesystem::create_directory(ToNativePath(path) + ".part");
    EXPECT_FALSE(synk->WritePresetsFile(path));
    EXPECT_EQ(testsupport::ReadFileText(ToNativePath(path)), old);
    // With the folder gone the same call goes through, and the file now differs because of the
    // preset added above.
    std::filesystem::remove(ToNativePath(path) + ".part");
    EXPECT_TRUE(synk->WritePresetsFile(path));
    EXPECT_NE(testsupport::ReadFileText(ToNativePath(path)), old);
}

// --- Reorientation and visibility ---

TEST_F(DataSynkDocuments, ReorientingToTheBodyAreaUndoesTheTemplateTranslation) {
    Open();
    // No rotation and a scale of 1, so undoing the template comes down to a view translation of
    // -10 along x.
    Area()->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(10.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    // Away from the origin, so that the reset of the click position at the end can be seen.
    Area()->SetClickPosition(glm::dvec4(5.0, 6.0, 7.0, 1.0));
    synk->ReorientToBodyArea();
    const BodyArea::UniformTransform view = Area()->GetViewTransform();
    // The whole vector is negated, w included, hence the -1 at the end.
    EXPECT_EQ(view.translation, glm::dvec4(-10.0, 0.0, 0.0, -1.0));
    EXPECT_EQ(view.scale, 1.0);
    EXPECT_EQ(BodyArea::GetClickPosition(), Origin);
}

TEST_F(DataSynkDocuments, VisibilityRoundTripsThroughSynk) {
    tinyxml2::XMLDocument document;
    // The document owns the element and frees it; it is put into the tree before use.
    tinyxml2::XMLElement* info = document.NewElement("Info");
    document.InsertEndChild(info);
    Element::SetVisible(Element::FindOrCreate(2000205), {true, false, true});
    // The first argument gives the direction: true writes the visibility into the element, false
    // reads it back.
    ASSERT_TRUE(synk->SerializeVisibility(true, info));
    ASSERT_NE(info->FirstChildElement("Synk"), nullptr);
    // Hides what was just saved, so the left flag can come back only from the document.
    Element::HideAll();
    ASSERT_TRUE(synk->SerializeVisibility(false, info));
    const Element* element = Element::Find(2000205);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->shownLeft.load());
    EXPECT_FALSE(element->shownRight.load());
    EXPECT_FALSE(synk->SerializeVisibility(true, nullptr));
}

// --- Applying a preset ---

TEST_F(DataSynkDocuments, APresetHidesTheShownElementsAndShowsItsOwnInItsColours) {
    Open();
    // Shown on both sides but not named in the preset, so applying the preset has to hide it.
    Element::SetVisible(Element::FindOrCreate(2000202), {true, true, false});
    Element::FindOrCreate(2000205);
    PresentationSetting setting;
    setting.ElementStatuses.push_back(ElementStatus{2000205, true, false, Color(10, 20, 30)});
    setting.Lighting = LightingSettings::SceneDefaults();
    setting.Lighting.LightingShininess = 7.0f;
    int signals = 0;
    const boost::signals2::scoped_connection c = ElementVisibilityChanged().connect([&] { ++signals; });
    synk->ApplyPresentationSetting(setting);
    EXPECT_FALSE(Element::Find(2000202)->IsShown());
    EXPECT_TRUE(Element::Find(2000205)->shownLeft.load());
    EXPECT_FALSE(Element::Find(2000205)->shownRight.load());
    EXPECT_EQ(Element::Find(2000205)->GetColor(), Color(10, 20, 30));
    EXPECT_EQ(signals, 2) << "the hiding's own, then one at the end";
    // The lighting takes effect at once, whereas the volume status is still pending.
    EXPECT_EQ(CurrentLighting.Copy().LightingShininess, 7.0f);
    EXPECT_NE(Volumes()->GetPendingStatus(), nullptr) << "the volume status is blending in";
}

TEST_F(DataSynkDocuments, ThePresetTransitionLandsOnTheTargetOnTheFirstFramePastItsEnd) {
    Open();
    // Set up before the preset is applied, so that the transition starts at 1000 ms on this clock.
    ManualClock clock(1000.0);
    // The duration is process-wide, so it is kept here and put back at the end. The checks in
    // between are all non-fatal, so that last line is reached even when one of them fails.
    const float savedSeconds = TransitionSeconds.load();
    TransitionSeconds = 5.0f;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Opacity3DScan = 0.0f; });
    PresentationSetting setting;
    // Starts from the current settings and changes only the opacity, so the transition runs from 0
    // to 1 in that value alone.
    setting.Settings = CurrentSettings.Copy();
    setting.Settings.Opacity3DScan = 1.0f;
    synk->ApplyPresentationSetting(setting);

    // 2500 ms of the 5000 ms are over, hence an opacity of 0.5.
    clock.Set(1000.0 + 2500.0);
    synk->OnUpdate();
    EXPECT_NEAR(CurrentSettings.Copy().Opacity3DScan, 0.5f, 1e-3) << "half way at half the time";
    // 4990 of 5000 gives about 0.998. The next frame comes at 5020, so no frame falls on the end
    // itself and the target has to be set by the first one after it.
    clock.Set(1000.0 + 4990.0);
    synk->OnUpdate();
    EXPECT_LT(CurrentSettings.Copy().Opacity3DScan, 1.0f) << "the last frame inside the duration stops short";
    clock.Set(1000.0 + 5020.0);
    synk->OnUpdate();
    EXPECT_EQ(CurrentSettings.Copy().Opacity3DScan, 1.0f) << "the first frame past the end lands on the preset";
    // A transition still running would write 1.0 over this value at the next update.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Opacity3DScan = 0.25f; });
    clock.Set(1000.0 + 5100.0);
    synk->OnUpdate();
    EXPECT_EQ(CurrentSettings.Copy().Opacity3DScan, 0.25f) << "then the transition rests";
    TransitionSeconds = savedSeconds;
}

// An import resets the alignment right after adding its volumes: the add's
// load runs first and brings the stored alignment of that set back.
TEST_F(DataSynkDocuments, ReimportingAStoredSetBringsItsAlignmentBackAndSavesItAgain) {
    Open();
    Misalign();
    // Stores the misaligned document under this set, which is what the import has to bring back.
    RenderTaskQueue::RunAll();
    // Holds the volume, so that it lives on after Clear and can be added again.
    const BasicVolumeTexture::Pointer scan = First();
    Volumes()->Clear(false);
    Volumes()->AddVolume(scan);
    synk->ResetAlignments();
    RenderTaskQueue::RunAll();
    // The stored values win although the reset was called before the drain.
    ExpectNear(Area()->GetTemplateTransform().translation, Moved);
    ExpectNear(Volumes()->GetGlobalTransform().translation, Moved * 0.5);
    EXPECT_NE(testsupport::ReadFileText(AlignmentFile().string()).find(Vec4ToString(Moved)), std::string::npos)
        << "saved again as it came back, not as the reset left it";
}

// --- Opening a body area keeps the stored alignment ---

namespace {

// The file's identity on disc: a replacement through a temporary file and a
// rename gives it another.
ino_t Inode(const std::filesystem::path& path) {
    struct stat status {};
    // 0 stands for a file that cannot be looked up. A test that compares two results must first
    // rule it out, or two missing files would count as the same one.
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

}  // namespace

TEST_F(DataSynkDocuments, OpeningTheBodyAreaAgainUsesTheStoredAlignmentAndLeavesItsFileAsItWas) {
    Open();
    // The document the program wrote, its template moved by hand to
    // (10, 0, 0) as a user's alignment in QuadView leaves it.
    tinyxml2::XMLDocument stored;
    ASSERT_EQ(stored.LoadFile(AlignmentFile().c_str()), tinyxml2::XML_SUCCESS);
    const std::string moved = Vec4ToString(glm::dvec4(10.0, 0.0, 0.0, 1.0));
    stored.FirstChildElement("Template")->SetAttribute("Translate", moved.c_str());
    ASSERT_TRUE(WriteXmlDocument(stored, AlignmentFile().string()));
    const std::string before = testsupport::ReadFileText(AlignmentFile().string());
    // Taken after the edit above, since that write replaces the file as well. Bytes and inode are
    // both kept, because a rewrite with equal content would change only the inode.
    const ino_t inode = Inode(AlignmentFile());
    ASSERT_NE(inode, 0u);

    // A later start: the scan set loaded anew, the same key.
    synk->ChangeBodyArea(-1);
    synk->ChangeBodyArea(1);
    RunStructureLoad();
    RenderTaskQueue::RunAll();

    ExpectNear(Area()->GetTemplateTransform().translation, glm::dvec4(10.0, 0.0, 0.0, 1.0));
    // The scene draws the structures moved by it.
    const glm::dvec4 point(3.0, -7.0, 11.0, 1.0);
    // With no rotation and a scale of 1, the template moves any point by the translation alone;
    // the two w values cancel, so the difference ends in 0.
    ExpectNear(Area()->GetTemplateMatrix() * point - point, glm::dvec4(10.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(testsupport::ReadFileText(AlignmentFile().string()), before) << "byte for byte";
    EXPECT_EQ(Inode(AlignmentFile()), inode) << "not even rewritten with the same bytes";
    EXPECT_EQ(WaitingSaves(), 0u);
}

TEST_F(DataSynkDocuments, ADocumentTheUserChangedIsReplacedWholeOnlyWhenTheAlignmentChanges) {
    Open();
    const ino_t first = Inode(AlignmentFile());
    synk->SaveAlignmentInformation();
    EXPECT_EQ(Inode(AlignmentFile()), first) << "an unchanged alignment is not written";
    Area()->SetTemplateTransform(glm::dmat4(1.0), Moved, glm::dvec4(1.0));
    RenderTaskQueue::RunAll();
    // The new file is written beside the old one before it takes its name, so both exist at once
    // and cannot share an inode.
    EXPECT_NE(Inode(AlignmentFile()), first) << "a change replaces the file";
    EXPECT_NE(testsupport::ReadFileText(AlignmentFile().string()).find(Vec4ToString(Moved)), std::string::npos);
    // The temporary file has been renamed into place, so none is left behind.
    EXPECT_FALSE(std::filesystem::exists(AlignmentFile().string() + ".part"));
}
