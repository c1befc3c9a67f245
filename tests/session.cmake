# The conversion session that the grid window and kvx hold.
kvx_add_test(conversion_session_tests SOURCES ConversionSessionTest.cpp LIBS kvx_session)
kvx_add_test(unit_finder_tests SOURCES UnitFinderTest.cpp LIBS kvx_session)
