# The writer's benchmarks write their files into the build folder.
set(capture_bench_work_dir ${CMAKE_BINARY_DIR}/benchwork/capture)
file(MAKE_DIRECTORY ${capture_bench_work_dir})
target_compile_definitions(velkora_capture_bench PRIVATE VELKORA_BENCH_WORK_DIR="${capture_bench_work_dir}")
# The texture encoder's split times its RGBA to I420 conversion alone with
# swscale, the converter the encoder uses.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
target_link_libraries(velkora_capture_bench PRIVATE PkgConfig::BENCH_SWSCALE)
# The card's upload benchmark drives the stand-in card library by its path.
target_compile_definitions(velkora_capture_bench PRIVATE VELKORA_RGBX_LIBRARY="$<TARGET_FILE:rgbx>")
add_dependencies(velkora_capture_bench rgbx)
