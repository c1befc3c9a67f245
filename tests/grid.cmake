# The currency rates applied to the catalogue, and the rubric grid window (GUI
# tests with real widgets on the offscreen platform).
kvx_add_test(currency_rates_tests SOURCES CurrencyRatesTest.cpp LIBS kvx_currencies)
