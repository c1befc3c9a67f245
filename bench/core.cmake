# The evaluator, the conversion chain, the definitions parser and the catalogue builder.
add_executable(kvx_core_bench
    "${CMAKE_CURRENT_LIST_DIR}/ArithmeticBench.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DefinitionsParserBench.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/CatalogueBuilderBench.cpp"
)
target_link_libraries(kvx_core_bench PRIVATE
    kvx_conversion kvx_catalogue kvx_settings benchmark::benchmark_main)
target_compile_definitions(kvx_core_bench PRIVATE
    KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/"
    KVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The catalogue builder's benchmark reads the English definitions file.
if(TARGET kvx_definitions_english)
    add_dependencies(kvx_core_bench kvx_definitions_english)
endif()

# Storing the rates of one update: a file of 1 MiB of rate lines, in one transaction.
add_executable(kvx_rates_bench "${CMAKE_CURRENT_LIST_DIR}/RatesStoreBench.cpp")
target_link_libraries(kvx_rates_bench PRIVATE kvx_currencies benchmark::benchmark_main)

# Reading the three official sources' answers of an update.
add_executable(kvx_official_rates_bench "${CMAKE_CURRENT_LIST_DIR}/OfficialRatesBench.cpp")
target_link_libraries(kvx_official_rates_bench PRIVATE kvx_currencies benchmark::benchmark_main)
