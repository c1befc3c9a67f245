# The desktop's search service on a session bus: a warm round trip, a cold start
# by the bus's activation, and the idle service's memory. Run inside a bus of its
# own that finds the build's service:
#   env XDG_DATA_HOME=build/bench/search-bus dbus-run-session -- build/bench/kvx_search_bench
set(kvx_bench_bus "${CMAKE_CURRENT_BINARY_DIR}/search-bus")
file(GENERATE OUTPUT "${kvx_bench_bus}/dbus-1/services/${KVX_APP_ID}.SearchProvider.service"
    CONTENT "[D-BUS Service]\nName=${KVX_APP_ID}.SearchProvider\nExec=\"$<TARGET_FILE:kvx_search_provider>\"\n")
add_executable(kvx_search_bench "${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp")
target_link_libraries(kvx_search_bench PRIVATE kvx_search benchmark::benchmark Qt6::DBus)
add_dependencies(kvx_search_bench kvx_search_provider kvx_language_english kvx_definitions_english
    kvx_symbols)
