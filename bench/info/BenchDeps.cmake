# The type-ahead benchmark builds its index with the search tests' fixture.
target_include_directories(velkora_info_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
