# The conversion screen: one keypad keystroke until the result shows, on the
# offscreen Qt platform, with the English catalogue of the build.
add_executable(kvx_convert_bench "${CMAKE_CURRENT_LIST_DIR}/KeystrokeBench.cpp")
target_link_libraries(kvx_convert_bench PRIVATE
    kvx_conversion_ui kvx_settings kvx_language kvx_ui_driver benchmark::benchmark)
target_compile_definitions(kvx_convert_bench PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/")
add_dependencies(kvx_convert_bench kvx_language_english kvx_definitions_english)
