#include "gui/fonts/FontLibrary.h"

namespace {

// A font is cached under its name and size; the tab width does not tell fonts apart.
String FontKey(const String& name, std::int32_t size) { return name + String(size); }

}  // namespace

std::shared_ptr<FontLibrary> FontLibrary::Instance() {
    // Never destroyed: its fonts hold GL objects, which nothing may delete
    // after the render context is gone at exit.
    static const auto* const library = new std::shared_ptr<FontLibrary>(new FontLibrary());
    return *library;
}

std::shared_ptr<Font> FontLibrary::GetFont(const String& name, std::int32_t size, std::int32_t tabSpaces) {
    const String key = FontKey(name, size);
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    auto font = std::make_shared<Font>();
    if (font->Load(name, size, tabSpaces, tabSpaces / 4)) fonts_[key] = font;
    return font;
}

bool FontLibrary::IsCached(const String& name, std::int32_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    return fonts_.count(FontKey(name, size)) != 0;
}
