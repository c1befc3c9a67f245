# The conversion screen: GUI tests with real widgets on the offscreen platform,
# with the English language module and definitions file of the build.
kvx_add_test(convert_dlg_tests SOURCES CConvertDlgTest.cpp LIBS kvx_conversion_ui kvx_language kvx_ui_driver)
add_dependencies(convert_dlg_tests kvx_language_english kvx_definitions_english)
