#pragma once
// The process-wide cache of fonts by name and size ("Verdana" at 32 is
// "Verdana32"). A font whose load failed is handed out but not kept, so the
// next request tries again. Loads run on the main thread (they make GL
// objects); the lock is held across a load.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "gui/fonts/Font.h"

class FontLibrary {
public:
    static std::shared_ptr<FontLibrary> Instance();

    // Loads with a minimum tab gap of tabSpaces / 4 spaces.
    std::shared_ptr<Font> GetFont(const String& name, std::int32_t size, std::int32_t tabSpaces);
    // Whether a font of that name and size is loaded and kept.
    bool IsCached(const String& name, std::int32_t size);

private:
    std::mutex lock_;
    std::map<String, std::shared_ptr<Font>> fonts_;
};
