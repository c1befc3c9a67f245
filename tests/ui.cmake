# The device screen, dialogs, controls, menus, localisation of dialogs, tooltips
# and the about box: GUI tests with real widgets on the offscreen platform. Some
# read the texts and menus of the language modules of the build.

set(KVX_UI_TESTS
    dialog_layout_tests DialogLayoutTest.cpp kvx_toolkit
    device_screen_tests DeviceScreenTest.cpp kvx_toolkit
    controls_tests ControlsTest.cpp kvx_toolkit
    menu_bar_tests MenuBarTest.cpp kvx_language_ui
    localise_window_tests LocaliseWindowTest.cpp kvx_language_ui
    tool_tip_tests ToolTipTest.cpp kvx_toolkit
    about_dlg_tests AboutDlgTest.cpp kvx_dialogs)
while(KVX_UI_TESTS)
    list(POP_FRONT KVX_UI_TESTS name source library)
    kvx_add_test(${name} SOURCES ${source} LIBS ${library} kvx_language kvx_ui_driver)
    add_dependencies(${name} kvx_language_english kvx_language_french kvx_language_german)
endwhile()

# Pictures that only the tests know, beside the program's own.
qt_add_resources(tool_tip_tests kvx_test_pictures
    PREFIX "/kvx"
    BASE "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ui"
    FILES fixtures/ui/pictures/TESTPICU.svg fixtures/ui/pictures/TESTPICD.svg
          fixtures/ui/pictures/TESTPICX.svg)

# The real message box and shell handlers under the hooks; the test's URL catcher
# is a QObject with a slot.
kvx_add_test(desktop_handlers_tests SOURCES DesktopHandlersTest.cpp LIBS kvx_toolkit)
set_target_properties(desktop_handlers_tests PROPERTIES AUTOMOC ON)

# Every dialog's texts under a light and a dark palette.
kvx_add_test(theme_contrast_tests SOURCES ThemeContrastTest.cpp
    LIBS kvx_conversion_ui kvx_currencies_ui kvx_automatic_update kvx_dialogs kvx_rubric_dialogs kvx_language
        kvx_demo_support)
add_dependencies(theme_contrast_tests kvx_language_english kvx_definitions_english)
