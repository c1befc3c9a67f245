# Language modules built for the tests: a sound one whose sources use every
# feature of the format, and damaged ones that the loader must refuse.
set(KVX_LANGUAGE_FIXTURES "${CMAKE_CURRENT_BINARY_DIR}/language-fixtures")
set(KVX_LANGUAGE_SAMPLE "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/language/sample")
kvx_add_language_module(kvx_fixture_sample "${KVX_LANGUAGE_SAMPLE}" "sample.so"
    OUTPUT_DIR "${KVX_LANGUAGE_FIXTURES}")
kvx_add_language_module(kvx_fixture_lower_case_key "${KVX_LANGUAGE_SAMPLE}" "lower-case-key.so"
    KEY "kvx divaderar language dll #1.10" OUTPUT_DIR "${KVX_LANGUAGE_FIXTURES}")
kvx_add_language_module(kvx_fixture_trailing_blank_key "${KVX_LANGUAGE_SAMPLE}"
    "trailing-blank-key.so" KEY "KVX Divaderar Language DLL #1.10 "
    OUTPUT_DIR "${KVX_LANGUAGE_FIXTURES}")
kvx_add_language_module(kvx_fixture_shortened_key "${KVX_LANGUAGE_SAMPLE}" "shortened-key.so"
    KEY "KVX Divaderar Language DLL #1.1" OUTPUT_DIR "${KVX_LANGUAGE_FIXTURES}")
kvx_add_language_module(kvx_fixture_no_key_export "${KVX_LANGUAGE_SAMPLE}" "no-key-export.so"
    NO_KEY_EXPORT OUTPUT_DIR "${KVX_LANGUAGE_FIXTURES}")
file(WRITE "${KVX_LANGUAGE_FIXTURES}/not-a-module.so" "This is a text, not a shared object.\n")

kvx_add_test(language_module_tests SOURCES LanguageModuleTest.cpp LIBS kvx_language)
target_compile_definitions(language_module_tests PRIVATE
    KVX_LANGUAGE_FIXTURE_DIR="${KVX_LANGUAGE_FIXTURES}/")
add_dependencies(language_module_tests
    kvx_fixture_sample kvx_fixture_lower_case_key kvx_fixture_trailing_blank_key
    kvx_fixture_shortened_key kvx_fixture_no_key_export
    kvx_language_english kvx_language_french kvx_language_german
    kvx_language_spanish kvx_language_italian kvx_language_dutch kvx_language_portuguese)

kvx_add_test(startup_tests SOURCES StartupTest.cpp LIBS kvx_app_ui)
add_dependencies(startup_tests kvx_language_english)

# The readers of the language sources, compiled in from the generator.
kvx_add_test(language_sources_tests SOURCES LanguageSourcesTest.cpp
    "${PROJECT_SOURCE_DIR}/tools/langgen/LanguageSources.cpp")
target_include_directories(language_sources_tests PRIVATE "${PROJECT_SOURCE_DIR}/tools/langgen")
