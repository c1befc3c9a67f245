# The shipped units: the definitions files of every language as the program
# reads them, and the generator that writes them.
kvx_add_test(unit_data_tests SOURCES UnitDataTest.cpp
    LIBS kvx_catalogue kvx_conversion kvx_defgen_core)
add_dependencies(unit_data_tests kvx_definitions kvx_symbols)
target_compile_definitions(unit_data_tests PRIVATE
    KVX_LANGUAGES_DIR="${PROJECT_SOURCE_DIR}/languages")

kvx_add_test(unit_definitions_generator_tests SOURCES UnitDefinitionsGeneratorTest.cpp
    LIBS kvx_defgen_core)
add_dependencies(unit_definitions_generator_tests kvx_defgen)
target_compile_definitions(unit_definitions_generator_tests PRIVATE
    KVX_DEFGEN="$<TARGET_FILE:kvx_defgen>")
