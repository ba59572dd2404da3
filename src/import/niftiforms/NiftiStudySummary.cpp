/*
 * Shows a collection's file count and folder, and imports all of its files in one go. The click
 * leads to OnImportAll, which checks that there is a scene and posts a GL task; that task,
 * ImportAllFiles, empties the scene and then converts and adds the files one after another under a
 * progress form. OnUpdate keeps the count current while the row is shown. Without a collection the
 * row still displays, but its update and its button do nothing.
 */
#include "import/niftiforms/NiftiStudySummary.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/nifti/NiftiCollection.h"
#include "import/niftiforms/NiftiImport.h"
#include "import/seriesimport/ImportedScanPlacement.h"
#include "import/studies/StudyTaskParts.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

NiftiStudySummary::NiftiStudySummary(String rowName, int topValue, int leftValue, int widthValue, int heightValue,
                                     std::shared_ptr<NiftiCollection> shown)
    : Panel(std::move(rowName), topValue, leftValue, widthValue, heightValue), collection(std::move(shown)) {
    // Only the starting value, "0" without a collection; OnUpdate replaces it as files are added.
    fileCount = std::make_shared<Label>("FileCount", 0, 0, 50,
                                        std::to_string(collection ? collection->GetFileCount() : 0),
                                        Label::AlignCentre);
    labelFolder = std::make_shared<Label>("LabelFolder", 0, 0, 500, collection ? collection->GetName() : String(),
                                          Label::AlignLeft);
    buttonImportAll = std::make_shared<Button>("ButtonImportAll", 0, 0, "Import All");
    auto row = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child :
         {ControlPtr(fileCount), DefaultSpacer, ControlPtr(labelFolder), DefaultSpacer, ControlPtr(buttonImportAll)})
        row->AddChild(child);
    SetContent(row);
}

NiftiStudySummary::~NiftiStudySummary() = default;

std::shared_ptr<NiftiStudySummary> NiftiStudySummary::Create(String rowName, int topValue, int leftValue,
                                                             int widthValue, int heightValue,
                                                             std::shared_ptr<NiftiCollection> shown) {
    auto summary = std::make_shared<NiftiStudySummary>(std::move(rowName), topValue, leftValue, widthValue,
                                                       heightValue, std::move(shown));
    // The button belongs to the row and stores the handler, so a shared pointer here would form a
    // cycle and the row would not be freed.
    const std::weak_ptr<NiftiStudySummary> weak = summary;
    summary->buttonImportAll->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<NiftiStudySummary> self = weak.lock()) self->OnImportAll();
    });
    return summary;
}

void NiftiStudySummary::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SetRowBounds(topValue, leftValue, widthValue, heightValue);
}

void NiftiStudySummary::OnUpdate() {
    if (!collection) return;
    const String count = std::to_string(collection->GetFileCount());
    // The text is set only when it differs, so an unchanged count costs just a comparison; when a
    // twelfth file arrives, "11" becomes "12".
    if (fileCount->GetText() != count) fileCount->SetText(count);
}

void NiftiStudySummary::OnImportAll() {
    if (!collection) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    // Checked at the click so the user is told why nothing is imported. ImportAllFiles checks
    // again, silently, because the scene may be gone by the time the task runs.
    if (!synk || !synk->GetVolumeTexture()) {
        studytask::Tell("Error", "Please select a body area of interest before trying to import a volume.");
        return;
    }
    // The task owns the row through this pointer, so the row and its collection last until the
    // import ends, even if the row is removed from the tab meanwhile.
    const auto self = std::static_pointer_cast<NiftiStudySummary>(shared_from_this());
    // Held while the task is posted and released when this function returns.
    std::lock_guard hold(DrawLock);
    PostGLTask("NiftiStudySummary::OnImportAll", [self] { ImportAllFiles(self); });
}

void NiftiStudySummary::ImportAllFiles(const std::shared_ptr<NiftiStudySummary>& summary) {
    CHECK_CURRENT_CONTEXT();
    if (!summary || !summary->collection) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    // A missing scene and a scene without a volume set both give null, so the one test below
    // covers both and synk can be used after it without a test of its own.
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return;
    // The scene is replaced whatever then converts.
    volumes->Clear(false);
    // Runs once, before the first file is added, so it cannot undo anything that this import
    // brings in.
    synk->ResetAlignments();

    const std::shared_ptr<ProgressBarForm> form = studytask::MakeProgressForm("LoadAllSeriesProgressBarForm");
    // A named object, so it lasts to the end of the function and spans the whole loop, during
    // which the form is in use.
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    studytask::Say(*form, "Loading All Image Volumes...");
    for (const NiftiFile::Pointer& file : summary->collection->GetFiles()) {
        // A file whose image is gone, or that does not convert, is passed
        // over; the others still come in.
        try {
            // Append for every file, since the scene was emptied once above: three good files
            // leave three volumes, where replacing each time would leave only the last. A null
            // entry or a file that gives no volume is skipped without a log line or a message;
            // only an exception is logged.
            if (const std::shared_ptr<SeriesVolume> volume = file ? MakeVolumeOfFile(*file) : nullptr)
                AddImportedVolume(volume, ImportMode::Append);
        } catch (const std::exception& error) {
            Log(String("Nifti import failed: ") + error.what());
        }
    }
}
