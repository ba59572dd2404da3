# The texture encoder's split times its RGBA to I420 conversion alone with
# swscale, the converter the encoder uses.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
target_link_libraries(velkora_capture_bench PRIVATE PkgConfig::BENCH_SWSCALE)
