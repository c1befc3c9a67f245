# The online update of the currency rates (with a small HTTP server of the test's
# own on 127.0.0.1).
kvx_add_test(rates_update_tests SOURCES RatesUpdateTest.cpp LIBS kvx_currencies)
