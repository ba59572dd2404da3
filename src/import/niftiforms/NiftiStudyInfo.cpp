/*
 * Keeps a row of tiles in step with a collection's files. SetCollection empties the row, moves the
 * signal connection over to the new collection and then adds the files already there; files that
 * arrive later come in through the signal. Both ways end in AddFilePreview, which decides whether
 * a tile is needed.
 */
#include "import/niftiforms/NiftiStudyInfo.h"

#include "import/nifti/NiftiCollection.h"
#include "import/niftiforms/NiftiFilesPreview.h"
#include "import/studies/SubtreeKeeper.h"

NiftiStudyInfo::NiftiStudyInfo(String rowName, int topValue, int leftValue, int widthValue, int heightValue)
    : HorizontalControlGroup(std::move(rowName), topValue, leftValue, widthValue, heightValue) {
    drawBorder = false;
}

NiftiStudyInfo::~NiftiStudyInfo() {
    // Only the connection: the tiles go with the row.
    std::lock_guard hold(collectionLock);
    fileConnection.disconnect();
}

std::shared_ptr<NiftiStudyInfo> NiftiStudyInfo::Create(String rowName, int topValue, int leftValue, int widthValue,
                                                       int heightValue, std::shared_ptr<NiftiCollection> shown) {
    auto row = std::make_shared<NiftiStudyInfo>(std::move(rowName), topValue, leftValue, widthValue, heightValue);
    // SetCollection uses shared_from_this, so it has to wait until make_shared has returned and
    // cannot move into the constructor.
    row->SetCollection(shown);
    return row;
}

std::shared_ptr<NiftiCollection> NiftiStudyInfo::GetCollection() const {
    std::lock_guard hold(collectionLock);
    return collection;
}

void NiftiStudyInfo::SetCollection(const std::shared_ptr<NiftiCollection>& shown) {
    // Compares pointers, so passing null to a row that shows nothing returns here too.
    if (GetCollection() == shown) return;
    AddFilePreview(nullptr);
    {
        // The pointer and its connection change together under the lock. The block must end before
        // the tiles are added, because AddFilePreview calls GetCollection, which locks the same
        // non-recursive mutex.
        std::lock_guard hold(collectionLock);
        fileConnection.disconnect();
        collection = shown;
        if (shown) {
            const std::weak_ptr<NiftiStudyInfo> self = std::static_pointer_cast<NiftiStudyInfo>(shared_from_this());
            fileConnection = shown->FileAdded.connect([self](const std::shared_ptr<NiftiFile>& file) {
                if (const std::shared_ptr<NiftiStudyInfo> row = self.lock()) row->AddFilePreview(file);
            });
        }
    }
    // Connected before the copy is taken: a file added in between comes
    // through both, and AddFilePreview drops the second.
    if (shown)
        for (const std::shared_ptr<NiftiFile>& file : shown->GetFiles()) AddFilePreview(file);
    Relayout();
}

void NiftiStudyInfo::AddFilePreview(const std::shared_ptr<NiftiFile>& file) {
    if (!file) {
        SubtreeKeeper keep(*this);
        ClearChildren();
        return;
    }
    // A signal that arrives after the row was set to no collection stops here.
    if (!GetCollection()) return;
    // Tiles are matched by file pointer. One whose file has been freed returns null and matches
    // nothing, since the file is not null at this point.
    for (const ControlPtr& child : CopyChildren())
        if (const auto tile = std::dynamic_pointer_cast<NiftiFilesPreview>(child); tile && tile->GetFile() == file)
            return;
    AddItem(NiftiFilesPreview::Create("NiftiFilesPreview", file));
}
