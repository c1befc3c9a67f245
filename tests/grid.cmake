# The currency rates applied to the catalogue, and the rubric grid window (GUI
# tests with real widgets on the offscreen platform).
kvx_add_test(currency_rates_tests SOURCES CurrencyRatesTest.cpp LIBS kvx_currencies)

# The start-up test runs the program folder of the build: the English module and
# its definitions file.
kvx_add_test(rubrics_dlg_tests SOURCES CRubricsDlgTest.cpp LIBS kvx_app_ui kvx_ui_driver)
add_dependencies(rubrics_dlg_tests kvx_language_english kvx_definitions_english)
