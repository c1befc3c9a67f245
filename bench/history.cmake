# What remembering the user's conversions costs: recording one into a full
# history, and the empty find field listing the favourites and recent rows.
add_executable(kvx_history_bench "${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp")
target_link_libraries(kvx_history_bench PRIVATE
    kvx_app_ui kvx_history kvx_session kvx_settings kvx_language benchmark::benchmark)
target_compile_definitions(kvx_history_bench PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/")
add_dependencies(kvx_history_bench kvx_language_english kvx_definitions_english kvx_symbols)
