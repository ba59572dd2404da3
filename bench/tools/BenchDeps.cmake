# The drag reads the default phantom's body-area definitions.
target_compile_definitions(velkora_tools_bench PRIVATE VELKORA_BENCH_DEFAULT_PHANTOM_DIR="${CMAKE_BINARY_DIR}/phantom/default")
