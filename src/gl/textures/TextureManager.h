#pragma once
// The one registry of named OpenGL textures: built-in pictures under their
// resource number in decimal, picture files under their path, computed
// textures under a name their owner chooses. Users hold TextureHandles; a
// texture with live handles is never deleted.
//
// The manager is made on first use, which must happen on a thread with a
// current context (its constructor sets pixel-store state). It is never
// destroyed: handles may be destroyed at any time, also after the exit-time
// teardown (Shutdown), and must always find their record.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/text/String.h"
#include "gl/textures/PictureDecoding.h"
#include "gl/textures/TextureHandle.h"
#include "resources/EmbeddedResources.h"

// Result codes of the manager and of the uploads.
namespace TextureResult {
constexpr int WrongSize = 0;       // storage lacks the requested size; empty resource
constexpr int Done = 1;
constexpr int CreateFailed = 2;    // no GL texture name could be made
constexpr int NotFound = 3;        // name, resource, file or handle
constexpr int AlreadyExists = 4;
constexpr int InUse = 5;
constexpr int NoRecord = 6;        // out of memory
constexpr int BadArgument = 7;     // kind, size out of range, or a size change
}  // namespace TextureResult

class TextureManager {
public:
    static TextureManager& Instance();

    // kind 1 = 1D, 2 = 2D, 3 = 3D. The texture has no storage until its
    // first upload.
    [[nodiscard]] int Allocate(const String& name, int kind);
    // A built-in picture, flipped so that it is upright when drawn with
    // t = 1 at the top, alpha premultiplied.
    [[nodiscard]] int LoadResource(int number);
    [[nodiscard]] int LoadResource(resources::ResourceTable table, int number);
    // Every number from 105 to 399; the code of the last one.
    int LoadAllResources();
    int LoadAllResources(resources::ResourceTable table);
    // A picture file, alpha premultiplied, rows as stored (not flipped).
    [[nodiscard]] int LoadFile(const String& path);
    // As LoadFile, with the file decoded and premultiplied ahead, on any
    // thread, when `decodedAhead` holds it (empty: no picture); without it
    // the file is decoded here.
    [[nodiscard]] int LoadFile(const String& path, std::optional<DecodedPicture> decodedAhead);

    // Whether a texture of that name is registered; any thread.
    bool IsRegistered(const String& name);

    // A new handle on the named texture; on the default record (GL name 0,
    // named "Null") when there is none.
    std::unique_ptr<TextureHandle> Get(const String& name);
    std::unique_ptr<TextureHandle> GetResource(int number);

    // Deletes the texture unless it has handles.
    [[nodiscard]] int Deallocate(const String& name);
    // Destroys the handle (the pointer is null afterwards) and deletes its
    // texture when that was the last handle.
    int Release(std::unique_ptr<TextureHandle>& handle);

    // Exit-time teardown, called while the render context is still current:
    // deletes every GL texture and empties the registry. A record that still
    // has handles keeps existing (with GL name 0) so that those handles can
    // still be destroyed safely; they must not be used for GL any more.
    void Shutdown();

    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

private:
    TextureManager();
    ~TextureManager() = delete;

    using Registry = std::map<String, std::unique_ptr<TextureRecord>>;

    // Registers a record that got its texture; logs "Allocated Texture " +
    // letter + " (" + id + "): " + name. A name registered meanwhile by
    // another thread keeps its record and the new one is destroyed.
    void Insert(const String& name, std::unique_ptr<TextureRecord> record, const char* letter);

    std::recursive_mutex lock_;
    Registry registry_;
    TextureRecord defaultRecord_;
    // Records that had handles at Shutdown; kept for those handles.
    std::vector<std::unique_ptr<TextureRecord>> retired_;
};
