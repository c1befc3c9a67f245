# The online update of the currency rates (with a small HTTP server of the test's
# own on 127.0.0.1).
kvx_add_test(rates_update_tests SOURCES RatesUpdateTest.cpp LIBS kvx_currencies)

# The manual rates dialog, alone and opened from the grid window: GUI tests with
# real widgets on the offscreen platform and the English language module of the
# build.
kvx_add_test(manual_currencies_dlg_tests SOURCES CManualCurrenciesDlgTest.cpp
    LIBS kvx_currencies_ui kvx_app_ui kvx_language kvx_ui_driver)
add_dependencies(manual_currencies_dlg_tests kvx_language_english)

# The automatic update: its switch, its registrations and the run at a connection.
kvx_add_test(auto_update_tests SOURCES AutoUpdateTest.cpp LIBS kvx_automatic_update kvx_app_ui)

# The rates update dialog, alone and opened from the grid window.
kvx_add_test(currencies_update_dlg_tests SOURCES CCurrenciesUpdateDlgTest.cpp
    LIBS kvx_currencies_ui kvx_app_ui kvx_language kvx_ui_driver)
add_dependencies(currencies_update_dlg_tests kvx_language_english)

# The connection watcher, its autostart entry and its helper module, the switch
# that starts and stops it, and the program's windowless runs.
kvx_add_test(connection_watcher_tests SOURCES ConnectionWatcherTest.cpp
    LIBS kvx_automatic_update)
add_dependencies(connection_watcher_tests kvx_program)

# The line beneath a currency result that names the rates behind it: its words
# in two languages, and the conversion screen that shows it and opens the update.
kvx_add_test(rates_line_tests SOURCES RatesLineTest.cpp
    LIBS kvx_currencies_ui kvx_app_ui kvx_language kvx_ui_driver)
add_dependencies(rates_line_tests kvx_language_english kvx_language_german)

# The official sources of rates: the IMF's and the UN's tables read from fixtures
# in their real formats, the precedence between sources and the update of all three.
kvx_add_test(official_rates_tests SOURCES OfficialRatesTest.cpp LIBS kvx_currencies)
