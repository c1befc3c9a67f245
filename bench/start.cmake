# kvx's start against a C yardstick that reads the same files, as whole processes
# in alternating turns (kvx_start_pairs), and the yardstick itself.
enable_language(C)
add_executable(kvx_convert_yardstick "${CMAKE_CURRENT_LIST_DIR}/ConvertYardstick.c")
add_executable(kvx_start_pairs "${CMAKE_CURRENT_LIST_DIR}/KvxStartPairs.cpp")
target_link_libraries(kvx_start_pairs PRIVATE kvx_settings)
target_compile_definitions(kvx_start_pairs PRIVATE KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}"
    KVX_YARDSTICK="$<TARGET_FILE:kvx_convert_yardstick>")
add_dependencies(kvx_start_pairs kvx kvx_convert_yardstick kvx_language_english
    kvx_definitions_english kvx_symbols)
