# The currency rates applied to the catalogue, and the rubric grid window (GUI
# tests with real widgets on the offscreen platform).
kvx_add_test(currency_rates_tests SOURCES CurrencyRatesTest.cpp LIBS kvx_currencies)

# The start-up test runs the program folder of the build: the English module and
# its definitions file.
kvx_add_test(rubrics_dlg_tests SOURCES CRubricsDlgTest.cpp LIBS kvx_app_ui kvx_ui_driver)
add_dependencies(rubrics_dlg_tests kvx_language_english kvx_definitions_english)

# The window's first size and a restored place on screens smaller than the
# offscreen platform's own: a low one, a netbook, a laptop at 150 % scale.
foreach(screen low-800x480 netbook-1024x600 laptop-1366x768-at-150)
    add_test(NAME WindowPlacementOnScreen.${screen}
        COMMAND rubrics_dlg_tests
            --gtest_filter=RubricsDlgTest.TheWindowKeepsItsSizeAndPlaceFromOneRunToTheNext)
    set_tests_properties(WindowPlacementOnScreen.${screen} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/data/screens/${screen}.json")
endforeach()
