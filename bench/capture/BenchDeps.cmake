# The writer's benchmarks write their files into the build folder.
set(capture_bench_work_dir ${CMAKE_BINARY_DIR}/benchwork/capture)
file(MAKE_DIRECTORY ${capture_bench_work_dir})
target_compile_definitions(velkora_capture_bench PRIVATE VELKORA_BENCH_WORK_DIR="${capture_bench_work_dir}")
