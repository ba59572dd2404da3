#pragma once
// The preview row of one NIfTI collection: a NiftiFilesPreview per file, in
// the collection's order, and a file added later (the collection's
// file-added signal) appended at once.
//
// Threads: SetCollection runs in the collection form's view task on the
// OpenGL worker; AddFilePreview also on whichever thread adds a file (the
// folder scan's). A tile is made before any lock is taken, since making one
// may post its set-up to the render task queue. The row follows its
// collection weakly: the signal never keeps a removed row alive.
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>

#include "gui/groups/ControlGroup.h"

class NiftiCollection;
class NiftiFile;

class NiftiStudyInfo : public HorizontalControlGroup {
public:
    // The empty borderless row; Create also shows the collection.
    NiftiStudyInfo(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~NiftiStudyInfo() override;

    static std::shared_ptr<NiftiStudyInfo> Create(String name, int topValue, int leftValue, int widthValue,
                                                  int heightValue, std::shared_ptr<NiftiCollection> collection);

    // Nothing for the collection shown already. Otherwise empties the row
    // and drops the old connection; a collection then has its signal
    // followed and a tile for every file of a copy of its list.
    void SetCollection(const std::shared_ptr<NiftiCollection>& collection);
    // Appends the file's tile while a collection is shown; an empty file
    // empties the row. A file with a tile already (delivered by the signal
    // and by the list copy both) is not added twice.
    void AddFilePreview(const std::shared_ptr<NiftiFile>& file);

    std::shared_ptr<NiftiCollection> GetCollection() const;

private:
    mutable std::mutex collectionLock;
    std::shared_ptr<NiftiCollection> collection;     // guarded by collectionLock
    boost::signals2::connection fileConnection;       // guarded by collectionLock
};
