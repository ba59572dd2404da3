# Font loading competes with FreeType rendering the same glyphs alone.
find_package(Freetype REQUIRED)
target_link_libraries(velkora_gui_bench PRIVATE Freetype::Freetype)
