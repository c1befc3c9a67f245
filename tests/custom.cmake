# The custom units file and its editor (GUI tests with the English module), the
# version check against a local HTTP server, and the help pages of the languages.
kvx_add_test(custom_units_file_tests SOURCES CustomUnitsFileTest.cpp LIBS kvx_custom)

kvx_add_test(edit_custom_units_dlg_tests SOURCES CEditCustomUnitsDlgTest.cpp LIBS kvx_custom_ui kvx_app_ui kvx_ui_driver)
add_dependencies(edit_custom_units_dlg_tests kvx_language_english kvx_definitions_english)

kvx_add_test(check_version_dlg_tests SOURCES CCheckVersionDlgTest.cpp LIBS kvx_app_ui kvx_ui_driver)
add_dependencies(check_version_dlg_tests kvx_language_english)

kvx_add_test(help_pages_tests SOURCES HelpPagesTest.cpp LIBS kvx_language)
add_dependencies(help_pages_tests kvx_language_english kvx_language_french kvx_language_german
    kvx_language_spanish kvx_language_italian kvx_language_dutch kvx_language_portuguese)
