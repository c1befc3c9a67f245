# Language modules for the first-start and picker tests, built into a folder of
# their own (never shipped): each test copies the ones it needs into a fresh
# program folder. Every module names its help page <stem>.html and its
# definitions file <stem>.dat.
set(KVX_FIRSTSTART_FIXTURES "${CMAKE_CURRENT_BINARY_DIR}/firststart-fixtures")
set(KVX_FIRSTSTART_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/firststart")
set(KVX_FIRSTSTART_MODULES "")

# kvx_firststart_module(<stem> <name> <language id> <badge> <colour> [KEY <text> | NO_KEY_EXPORT])
function(kvx_firststart_module stem name language_id badge colour)
    set(STEM "${stem}")
    set(NAME "${name}")
    set(LANGUAGE_ID "${language_id}")
    set(BADGE "${badge}")
    set(COLOUR "${colour}")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/firststart-sources/${stem}")
    configure_file("${KVX_FIRSTSTART_SOURCES}/texts.txt.in" "${folder}/texts.txt" @ONLY)
    configure_file("${KVX_FIRSTSTART_SOURCES}/banner.txt.in" "${folder}/banner.txt" @ONLY)
    string(MAKE_C_IDENTIFIER "kvx_firststart_${stem}" target)
    kvx_add_language_module(${target} "${folder}" "${stem}.so"
        OUTPUT_DIR "${KVX_FIRSTSTART_FIXTURES}" ${ARGN})
    set(KVX_FIRSTSTART_MODULES ${KVX_FIRSTSTART_MODULES} ${target} PARENT_SCOPE)
endfunction()

kvx_firststart_module(en_us "English" 1033 EN "#1f4e8c")
kvx_firststart_module(en_gb "English (United Kingdom)" 2057 GB "#2d6a4f")
kvx_firststart_module(fr_fr "Français" 1036 FR "#3a56b0")
kvx_firststart_module(fr_ca "Français (Canada)" 3084 CA "#b0302a")
kvx_firststart_module(de_de "Deutsch" 1031 DE "#333333")
kvx_firststart_module(it_it "Italiano" 1040 IT "#1b7a3a")
kvx_firststart_module(es_es "español" 3082 ES "#c07a00")
kvx_firststart_module(nl_nl "Nederlands" 1043 NL "#d0601c")
# Modules that are not this version's: another key, no key function at all.
kvx_firststart_module(other_key "Other key" 1033 OK "#777777" KEY "KVX Divaderar Language DLL #1.00")
kvx_firststart_module(no_key_export "No key export" 1033 NO "#777777" NO_KEY_EXPORT)
file(WRITE "${KVX_FIRSTSTART_FIXTURES}/not-a-module.so" "A text file, not a shared object.\n")

set(KVX_FIRSTSTART_DEFINITIONS
    KVX_FIRSTSTART_FIXTURE_DIR="${KVX_FIRSTSTART_FIXTURES}/")

kvx_add_test(install_language_files_tests SOURCES InstallLanguageFilesTest.cpp LIBS kvx_language)
target_compile_definitions(install_language_files_tests PRIVATE ${KVX_FIRSTSTART_DEFINITIONS})
add_dependencies(install_language_files_tests ${KVX_FIRSTSTART_MODULES})

kvx_add_test(language_identifiers_tests SOURCES LanguageIdentifiersTest.cpp LIBS kvx_language)
kvx_add_test(language_entry_tests SOURCES LanguageEntryTest.cpp LIBS kvx_language)

# Installs the whole build into temporary prefixes: it needs the program, every
# language and the marker tool built.
kvx_add_test(install_tests SOURCES InstallTest.cpp LIBS kvx_platform)
target_compile_definitions(install_tests PRIVATE
    KVX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KVX_CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(install_tests kvx_program kvx kvx_definitions kvx_symbols kvx_set_first_start
    kvx_icons kvx_manual_pages kvx_changelog)

kvx_add_test(language_picker_tests SOURCES CLangueDlgTest.cpp LIBS kvx_language_ui kvx_ui_driver)
target_compile_definitions(language_picker_tests PRIVATE ${KVX_FIRSTSTART_DEFINITIONS})
add_dependencies(language_picker_tests ${KVX_FIRSTSTART_MODULES}
    kvx_language_english kvx_language_french kvx_language_german kvx_language_spanish
    kvx_language_italian kvx_language_dutch kvx_language_portuguese)

kvx_add_test(first_start_tests SOURCES FirstStartTest.cpp LIBS kvx_app_ui kvx_ui_driver)
target_compile_definitions(first_start_tests PRIVATE ${KVX_FIRSTSTART_DEFINITIONS})
add_dependencies(first_start_tests ${KVX_FIRSTSTART_MODULES} kvx_definitions kvx_symbols
    kvx_language_english kvx_language_french kvx_language_german kvx_language_spanish
    kvx_language_italian kvx_language_dutch kvx_language_portuguese)
