# The dialogs that hide units and sort the rubrics: GUI tests with real widgets on
# the offscreen platform and the language modules of the build; the options and
# sort commands are also tested through the grid window with the English
# definitions file.
kvx_add_test(options_dlg_tests SOURCES COptionsDlgTest.cpp LIBS kvx_rubric_dialogs kvx_app_ui kvx_ui_driver)
kvx_add_test(sort_rub_dlg_tests SOURCES CSortRubDlgTest.cpp LIBS kvx_rubric_dialogs kvx_app_ui kvx_ui_driver)
foreach(name options_dlg_tests sort_rub_dlg_tests)
    add_dependencies(${name} kvx_language_english kvx_language_french kvx_language_german
                     kvx_definitions_english)
endforeach()
