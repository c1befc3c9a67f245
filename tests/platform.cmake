# Tests of the platform layer without a user interface and of the settings store.

kvx_add_test(registry_tests SOURCES RegistryTest.cpp LIBS SQLite::SQLite3)
kvx_add_test(settings_store_tests SOURCES SettingsStoreTest.cpp LIBS kvx_settings)
kvx_add_test(files_tests SOURCES FilesTest.cpp)
kvx_add_test(download_tests SOURCES DownloadTest.cpp)
kvx_add_test(expected_tests SOURCES ExpectedTest.cpp)

# Small modules that the module tests load: one with a key export and a resource
# directory, one exporting neither, one whose texts are not sorted by id. They are
# built beside the tests, never into the program folder.
set(KVX_PLATFORM_FIXTURE_DIR "${CMAKE_CURRENT_BINARY_DIR}/platform-fixtures")
foreach(fixture resource_module bare_module unsorted_module)
    add_library(kvx_fixture_${fixture} MODULE "fixtures/platform/${fixture}.cpp")
    target_include_directories(kvx_fixture_${fixture} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    set_target_properties(kvx_fixture_${fixture} PROPERTIES
        PREFIX ""
        OUTPUT_NAME "${fixture}"
        LIBRARY_OUTPUT_DIRECTORY "${KVX_PLATFORM_FIXTURE_DIR}")
endforeach()

kvx_add_test(module_tests SOURCES ModuleTest.cpp)
add_dependencies(module_tests
    kvx_fixture_resource_module kvx_fixture_bare_module kvx_fixture_unsorted_module)
target_compile_definitions(module_tests PRIVATE
    KVX_RESOURCE_MODULE="$<TARGET_FILE:kvx_fixture_resource_module>"
    KVX_BARE_MODULE="$<TARGET_FILE:kvx_fixture_bare_module>"
    KVX_UNSORTED_MODULE="$<TARGET_FILE:kvx_fixture_unsorted_module>")

# The loader of the program's helper modules: a fixture in modules/ beside the
# test program, as the program's own lie beside it, and the build's download
# module, found through the build's program folder.
add_library(kvx_fixture_helper_module MODULE "fixtures/platform/bare_module.cpp")
set_target_properties(kvx_fixture_helper_module PROPERTIES
    PREFIX ""
    OUTPUT_NAME "fixture_helper"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/modules")
kvx_add_test(helper_module_tests SOURCES HelperModuleTest.cpp)
add_dependencies(helper_module_tests kvx_fixture_helper_module)
