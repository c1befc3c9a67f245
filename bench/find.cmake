# The grid window's find field answering a keystroke: finding units in the whole
# English catalogue with its symbols, and the widget on the offscreen Qt platform.
add_executable(kvx_find_bench "${CMAKE_CURRENT_LIST_DIR}/FindBench.cpp")
target_link_libraries(kvx_find_bench PRIVATE
    kvx_app_ui kvx_session kvx_settings kvx_language benchmark::benchmark)
target_compile_definitions(kvx_find_bench PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/")
add_dependencies(kvx_find_bench kvx_language_english kvx_definitions_english kvx_symbols)
