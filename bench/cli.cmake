# kvx as whole processes, one conversion and a stream of 1,000,000 lines, by names
# and by symbols, beside the classic tool `units` when it is installed.
add_executable(kvx_cli_bench "${CMAKE_CURRENT_LIST_DIR}/CliBench.cpp")
target_link_libraries(kvx_cli_bench PRIVATE kvx_settings benchmark::benchmark)
target_compile_definitions(kvx_cli_bench PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/")
add_dependencies(kvx_cli_bench kvx kvx_language_english kvx_definitions_english kvx_symbols)

# A request that names no unit, however long, against everyday ones: the lookup in
# process, and kvx's stream of 100,000 lines of each.
add_executable(kvx_request_bench "${CMAKE_CURRENT_LIST_DIR}/RequestBench.cpp")
target_link_libraries(kvx_request_bench PRIVATE
    kvx_session kvx_settings kvx_language benchmark::benchmark)
target_compile_definitions(kvx_request_bench PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/")
add_dependencies(kvx_request_bench kvx kvx_language_english kvx_definitions_english kvx_symbols)
