/*
 * Keeps a registry of GL textures by name and hands out counted handles on them. A texture enters
 * empty, from an embedded PNG or from a picture file; each path builds its record outside the
 * registry lock and passes it to Insert, which settles races between threads. Get raises a
 * record's use count under that lock, and Deallocate removes a record only at count zero under the
 * same lock. Records leave the registry first and are destroyed after unlocking. Shutdown empties
 * the registry but keeps records that handles still point to.
 */
#include "gl/textures/TextureManager.h"

#include <SOIL/SOIL.h>

#include <climits>
#include <new>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/Paths.h"
#include "gl/textures/GLFormats.h"
#include "gl/window/ThreadContract.h"

namespace {

// Both ends are tried, so LoadAllResources makes 399 - 105 + 1 = 295 attempts.
constexpr int kFirstResourceNumber = 105;
constexpr int kLastResourceNumber = 399;

std::unique_ptr<TextureRecord> MakeRecord() {
    return std::unique_ptr<TextureRecord>(new (std::nothrow) TextureRecord());
}

// Pictures are sampled linearly and never repeat.
void SetPictureParameters(TextureRecord& record) {
    record.target = GL_TEXTURE_2D;
    glTextureParameteri(record.id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is filled, while GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete and sample as black.
    glTextureParameteri(record.id, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(record.id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(record.id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The picture loader does not report the size it decoded.
    const std::array<int, 3> size = GL::GetTextureSize(record.id);
    record.width = size[0];
    record.height = size[1];
    record.depth = 1;
    // Both picture paths ask for RGBA, so the count is 4 even for a file stored with fewer
    // channels.
    record.components = 4;
}

// The decoded picture, alpha premultiplied, in a new texture; 0 when there
// is no picture or no texture can be made. A picture larger than a texture
// can be is scaled down by the loader, from the pixels already decoded.
GLuint UploadPicture(const DecodedPicture& picture) {
    if (!picture) return 0;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (picture.width > largest || picture.height > largest) {
        std::lock_guard hold(PictureLoaderLock());
        // The flags are 0 because the pixels arrive premultiplied; multiplying by alpha again
        // would darken translucent edges.
        return SOIL_create_OGL_texture(picture.pixels.get(), picture.width, picture.height, 4, SOIL_CREATE_NEW_ID, 0);
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return 0;
    // glGenTextures only reserves a name. The first bind makes it a 2D texture object, which the
    // direct state access calls in SetPictureParameters need. The texture stays bound on return.
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.pixels.get());
    return id;
}

}  // namespace

// The first call constructs the manager and so must come from a thread with a current context.
TextureManager& TextureManager::Instance() {
    // Never destroyed: see the header.
    static TextureManager* const manager = new TextureManager();
    return *manager;
}

TextureManager::TextureManager() {
    CHECK_CURRENT_CONTEXT();
    // Rows are taken as tightly packed. With GL's default alignment of 4, a row of five one-byte
    // texels would be read as 8 bytes instead of 5. The setting belongs to the context current
    // here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Cached here, where a context is current, for the pictures decoded
    // ahead on threads without one.
    GL::GetMaxTextureSize();
}

// The answer can be outdated once the lock is released, so it only spares needless work; Insert
// looks again before adding.
bool TextureManager::IsRegistered(const String& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return registry_.count(name) != 0;
}

// Takes ownership of a finished record. If the name is already taken, the new record and its
// texture are dropped, and the callers still answer Done, since the name can be used either way.
// The letter tells the log where the texture came from: E from Allocate, R from LoadResource, P
// from LoadFile.
void TextureManager::Insert(const String& name, std::unique_ptr<TextureRecord> record, const char* letter) {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    if (registry_.count(name) != 0) {
        // Registered by another thread since our look-up: theirs stays.
        hold.unlock();
        record.reset();
        return;
    }
    Log(String("Allocated Texture ") + letter + " (" + String(record->id) + "): " + name);
    registry_.emplace(name, std::move(record));
}

int TextureManager::Allocate(const String& name, int kind) {
    if (IsRegistered(name)) return TextureResult::AlreadyExists;
    std::unique_ptr<TextureRecord> record = MakeRecord();
    if (!record) return TextureResult::NoRecord;
    GLenum target = 0;
    switch (kind) {
        case 1: target = GL_TEXTURE_1D; break;
        case 2: target = GL_TEXTURE_2D; break;
        case 3: target = GL_TEXTURE_3D; break;
        default: return TextureResult::BadArgument;
    }
    record->target = target;
    // Unlike glGenTextures, this creates the object with its target at once, so uploads work
    // without a bind. It has no storage yet; the first upload fixes its size.
    glCreateTextures(target, 1, &record->id);
    if (record->id == 0) return TextureResult::CreateFailed;
    Insert(name, std::move(record), "E");
    return TextureResult::Done;
}

int TextureManager::LoadResource(int number) {
    return LoadResource(resources::BuiltInResources(), number);
}

int TextureManager::LoadResource(resources::ResourceTable table, int number) {
    // The number's text is the registry name, so GetResource(105) and Get("105") find the same
    // texture.
    const String name(number);
    if (IsRegistered(name)) return TextureResult::AlreadyExists;
    std::unique_ptr<TextureRecord> record = MakeRecord();
    if (!record) return TextureResult::NoRecord;
    const resources::EmbeddedResource* resource = resources::FindResource(table, number, "PNG");
    if (!resource) return TextureResult::NotFound;
    // The loader takes the length as an int, so a larger size must be turned away before the cast
    // below.
    if (resource->bytes.empty() || resource->bytes.size() > std::size_t(INT_MAX)) return TextureResult::WrongSize;
    // Flipped so that the picture's top row is at t = 1, where the GUI draws
    // the top of a quad.
    {
        std::lock_guard loader(PictureLoaderLock());
        record->id = SOIL_load_OGL_texture_from_memory(resource->bytes.data(), int(resource->bytes.size()),
                                                       SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID,
                                                       SOIL_FLAG_MULTIPLY_ALPHA | SOIL_FLAG_INVERT_Y);
    }
    if (record->id == 0) return TextureResult::CreateFailed;
    SetPictureParameters(*record);
    Insert(name, std::move(record), "R");
    return TextureResult::Done;
}

int TextureManager::LoadAllResources() {
    return LoadAllResources(resources::BuiltInResources());
}

int TextureManager::LoadAllResources(resources::ResourceTable table) {
    int result = TextureResult::NotFound;
    // A number that fails does not stop the loop; the answer returned is that of the last number
    // alone.
    for (int number = kFirstResourceNumber; number <= kLastResourceNumber; ++number)
        result = LoadResource(table, number);
    return result;
}

int TextureManager::LoadFile(const String& path) { return LoadFile(path, std::nullopt); }

int TextureManager::LoadFile(const String& path, std::optional<DecodedPicture> decodedAhead) {
    if (!FileExists(path)) {
        Log("File Not Found: " + path);
        return TextureResult::NotFound;
    }
    if (IsRegistered(path)) {
        Log("Image already exists: " + path);
        return TextureResult::AlreadyExists;
    }
    std::unique_ptr<TextureRecord> record = MakeRecord();
    if (!record) {
        Log("Out of memory: " + path);
        return TextureResult::NoRecord;
    }
    // A picture decoded ahead must come already premultiplied, as that step runs only for one
    // decoded here. One that arrives empty is not decoded again but refused below.
    if (!decodedAhead) {
        decodedAhead = DecodePicture(ToNativePath(path));
        PremultiplyAlpha(*decodedAhead);
    }
    if (!*decodedAhead) {
        LogPictureRefusal(path, *decodedAhead);
        return TextureResult::CreateFailed;
    }
    record->id = UploadPicture(*decodedAhead);
    // GL has copied the pixels by now, so the decoded copy can go before the rest of the work.
    decodedAhead.reset();
    if (record->id == 0) {
        Log("Missing OpenGL Context: " + path);
        return TextureResult::CreateFailed;
    }
    SetPictureParameters(*record);
    Insert(path, std::move(record), "P");
    return TextureResult::Done;
}

// Never answers null: an unknown name gives a handle named "Null" on the default record. The
// handle is built under the lock so that its use is counted before Deallocate can look.
std::unique_ptr<TextureHandle> TextureManager::Get(const String& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = registry_.find(name);
    if (found == registry_.end())
        return std::unique_ptr<TextureHandle>(new TextureHandle(&defaultRecord_, "Null"));
    return std::unique_ptr<TextureHandle>(new TextureHandle(found->second.get(), name));
}

std::unique_ptr<TextureHandle> TextureManager::GetResource(int number) {
    return Get(String(number));
}

int TextureManager::Deallocate(const String& name) {
    if (name.empty()) return TextureResult::Done;
    std::unique_ptr<TextureRecord> doomed;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        const auto found = registry_.find(name);
        if (found == registry_.end()) return TextureResult::NotFound;
        // New handles are counted under this same lock, so a zero seen here cannot rise before the
        // record is erased.
        if (found->second->uses.load() > 0) return TextureResult::InUse;
        Log("De-allocating Texture (" + String(found->second->id) + "): " + name);
        doomed = std::move(found->second);
        registry_.erase(found);
    }
    // Outside the lock: on a thread without a context the deletion posts a
    // render task, and render tasks may take this lock.
    doomed.reset();
    return TextureResult::Done;
}

// The handle must go first, since its own use would make Deallocate answer InUse. With two handles
// on one texture, the first Release brings the count to 1 and answers InUse; the second brings it
// to 0 and deletes the texture.
int TextureManager::Release(std::unique_ptr<TextureHandle>& handle) {
    if (!handle) return TextureResult::NotFound;
    const String name = handle->GetName();
    handle.reset();
    {
        // Released again before Deallocate: the mutex is recursive, so holding it here would keep
        // it locked during the deletion there. An empty registry, as after Shutdown, counts as
        // done.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (registry_.empty()) return TextureResult::Done;
    }
    return Deallocate(name);
}

void TextureManager::Shutdown() {
    Registry doomed;
    std::vector<GLuint> namesInUse;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Log("Deallocating everything");
        for (auto& [name, record] : registry_) {
            if (record->uses.load() == 0) continue;
            namesInUse.push_back(record->id);
            // Remaining handles hold a plain pointer to this record, so it moves to retired_
            // instead of being destroyed. With id 0 its destructor has nothing left to delete, as
            // the saved name is deleted below.
            record->id = 0;
            retired_.push_back(std::move(record));
        }
        doomed.swap(registry_);
    }
    for (GLuint id : namesInUse)
        TextureRecord::DeleteTextureName(id);
    doomed.clear();
}
