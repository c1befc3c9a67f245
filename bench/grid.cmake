# The start-up of the program until its window is mapped on the X server, and its
# memory with the grid shown: a watcher program run under Xvfb (see the README).
find_package(PkgConfig)
if(PkgConfig_FOUND)
    pkg_check_modules(KVX_XCB IMPORTED_TARGET xcb)
endif()
if(KVX_XCB_FOUND)
    add_executable(kvx_map_watcher "${CMAKE_CURRENT_LIST_DIR}/MapWatcher.cpp")
    target_link_libraries(kvx_map_watcher PRIVATE kvx_settings PkgConfig::KVX_XCB)
    # The yardstick measured beside the program: a bare Qt 6 window.
    add_executable(kvx_minimal_window "${CMAKE_CURRENT_LIST_DIR}/MinimalWindow.cpp")
    target_link_libraries(kvx_minimal_window PRIVATE Qt6::Widgets)
else()
    message(STATUS "libxcb1-dev is missing: the start-up watcher kvx_map_watcher is not built")
endif()
