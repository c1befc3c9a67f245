# The catalogue, the conversion arithmetic and the per-user catalogue settings.
kvx_add_test(unit_catalogue_tests SOURCES UnitCatalogueTest.cpp LIBS kvx_catalogue)
kvx_add_test(arithmetic_tests SOURCES ArithmeticTest.cpp LIBS kvx_conversion)
kvx_add_test(compound_quantity_tests SOURCES CompoundQuantityTest.cpp LIBS kvx_conversion)
kvx_add_test(definitions_parser_tests SOURCES DefinitionsParserTest.cpp LIBS kvx_catalogue)
kvx_add_test(unit_symbols_tests SOURCES UnitSymbolsTest.cpp LIBS kvx_catalogue)
kvx_add_test(hidden_units_tests SOURCES HiddenUnitsTest.cpp LIBS kvx_settings)
kvx_add_test(rubric_order_tests SOURCES RubricOrderTest.cpp LIBS kvx_settings)
kvx_add_test(catalogue_builder_tests SOURCES CatalogueBuilderTest.cpp LIBS kvx_settings)

# The layer order of the includes of src/.
kvx_add_test(layer_order_tests SOURCES LayerOrderTest.cpp)
target_compile_definitions(layer_order_tests PRIVATE KVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}/src")
