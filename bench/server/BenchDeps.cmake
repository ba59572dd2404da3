# The relay round trips run against the tests' relay server on loopback.
target_sources(velkora_server_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/server/support/TestRelayServer.cpp)
target_include_directories(velkora_server_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
