# The screens as screen readers find them on the real accessibility bus: a Python
# test with pyatspi drives the screens demonstration program on an X server of
# its own, in a D-Bus session of its own. It reports itself skipped (77) when the
# bus cannot be started on this machine.
find_program(KVX_XVFB_RUN xvfb-run)
find_program(KVX_DBUS_RUN_SESSION dbus-run-session)
# The system's Python, for which Debian's python3-pyatspi is built; a Python of
# one's own on the PATH seldom has it.
find_program(KVX_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(KVX_BUS_TEST "${CMAKE_CURRENT_SOURCE_DIR}/a11y/AccessibilityBusTest.py")
if(KVX_XVFB_RUN AND KVX_DBUS_RUN_SESSION AND KVX_SYSTEM_PYTHON)
    add_test(NAME accessibility_bus_tests
        COMMAND "${KVX_XVFB_RUN}" -a -s "-screen 0 1280x1024x24"
                "${KVX_DBUS_RUN_SESSION}" -- "${KVX_SYSTEM_PYTHON}" "${KVX_BUS_TEST}"
                $<TARGET_FILE:kvx_screens_demo>)
else()
    add_test(NAME accessibility_bus_tests
        COMMAND sh -c "echo 'skipped: xvfb-run, dbus-run-session or python3 is missing'; exit 77")
endif()
set_tests_properties(accessibility_bus_tests PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 240 RUN_SERIAL TRUE)
