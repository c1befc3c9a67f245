# The desktop's search service: its answers without a bus, and the service itself
# on a real session bus of its own with an X server of its own, started by the
# bus from a services folder of the build as the desktop would start it, with a
# home of its own.
kvx_add_test(search_answers_tests SOURCES SearchAnswersTest.cpp LIBS kvx_search_answers)

find_program(KVX_XVFB_RUN xvfb-run)
find_program(KVX_DBUS_RUN_SESSION dbus-run-session)
set(kvx_search_bus "${CMAKE_CURRENT_BINARY_DIR}/search-bus")
file(GENERATE OUTPUT "${kvx_search_bus}/dbus-1/services/${KVX_APP_ID}.SearchProvider.service"
    CONTENT "[D-BUS Service]\nName=${KVX_APP_ID}.SearchProvider\nExec=\"$<TARGET_FILE:kvx_search_provider>\"\n")
add_executable(search_bus_tests SearchBusTest.cpp)
target_link_libraries(search_bus_tests PRIVATE kvx_testsupport kvx_search Qt6::DBus Qt6::Gui)
target_compile_definitions(search_bus_tests PRIVATE
    KVX_PROGRAM_DIR="${KVX_PROGRAM_DIR}/"
    KVX_WINDOW_PROGRAM="$<TARGET_FILE:kvx_program>"
    KVX_BUS_CONFIG="${kvx_search_bus}/home/.config")
add_dependencies(search_bus_tests kvx_search_provider kvx_program kvx_language_english
    kvx_definitions_english kvx_symbols)
if(KVX_XVFB_RUN AND KVX_DBUS_RUN_SESSION)
    add_test(NAME search_bus_tests
        COMMAND env "HOME=${kvx_search_bus}/home" "XDG_CONFIG_HOME=${kvx_search_bus}/home/.config"
                "XDG_DATA_HOME=${kvx_search_bus}" QT_QPA_PLATFORM=xcb
                "${KVX_XVFB_RUN}" -a -s "-screen 0 1024x768x24"
                "${KVX_DBUS_RUN_SESSION}" -- $<TARGET_FILE:search_bus_tests>)
else()
    add_test(NAME search_bus_tests
        COMMAND sh -c "echo 'skipped: xvfb-run or dbus-run-session is missing'; exit 77")
endif()
set_tests_properties(search_bus_tests PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
