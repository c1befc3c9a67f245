# The recent conversions and favourite pairs: their rows, keys and store.
kvx_add_test(history_tests SOURCES HistoryTest.cpp LIBS kvx_history)
