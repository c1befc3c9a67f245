# Installation, per user by default: `cmake --install <build>` lays out a program
# folder that the user can write, because the first start removes the other
# languages' files there and the local-machine hive lives there:
#
#   <prefix>/lib/kvx-divaderar/      the program "KVX Divaderar", every language
#                                    module, every definitions file, Help/ and the
#                                    local-machine hive with the first-start marker;
#                                    modules/download.so, loaded for downloads, and
#                                    modules/netinfo.so, loaded by the watcher
#   <prefix>/bin/kvx-divaderar       a link to the program, for the terminal
#   <prefix>/bin/kvx                 a link to the command-line converter kvx of the
#                                    program folder
#   <prefix>/share/man/man1/kvx.1    its manual page
#   <data>/bash-completion/completions/kvx   its completion of unit names
#   <data>/applications/kvx-divaderar.desktop
#   <data>/icons/hicolor/scalable/apps/kvx-divaderar.svg
#
# The prefix is ~/.local unless CMAKE_INSTALL_PREFIX (or --prefix) says otherwise.
# <data> is the user's XDG data folder ($XDG_DATA_HOME, default ~/.local/share)
# when the prefix is ~/.local, and <prefix>/share for any other prefix, so that an
# installation elsewhere never touches the user's menu.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT "$ENV{HOME}" STREQUAL "")
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where the program is installed" FORCE)
endif()
set(KVX_INSTALL_FOLDER "lib/kvx-divaderar" CACHE STRING
    "The program folder, relative to the installation prefix")

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/setmarker" "${CMAKE_BINARY_DIR}/tools/setmarker")

# The language modules are the loadable modules that languages/ builds.
function(kvx_collect_language_modules directory result)
    set(modules "")
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "MODULE_LIBRARY")
            list(APPEND modules ${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        kvx_collect_language_modules("${subdirectory}" more)
        list(APPEND modules ${more})
    endforeach()
    set(${result} ${modules} PARENT_SCOPE)
endfunction()
kvx_collect_language_modules("${PROJECT_SOURCE_DIR}/languages" KVX_LANGUAGE_MODULES)
get_property(KVX_INSTALLED_DEFINITIONS GLOBAL PROPERTY KVX_DEFINITIONS_FILES)
get_property(KVX_INSTALLED_SYMBOLS GLOBAL PROPERTY KVX_SYMBOLS_FILE)

install(TARGETS kvx_program kvx RUNTIME DESTINATION "${KVX_INSTALL_FOLDER}")
configure_file("${PROJECT_SOURCE_DIR}/src/cli/kvx.1.in" "${CMAKE_BINARY_DIR}/man/kvx.1" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/man/kvx.1" DESTINATION share/man/man1)
install(TARGETS ${KVX_LANGUAGE_MODULES} LIBRARY DESTINATION "${KVX_INSTALL_FOLDER}")
install(TARGETS kvx_download_module kvx_netinfo_module
    LIBRARY DESTINATION "${KVX_INSTALL_FOLDER}/modules")
install(FILES ${KVX_INSTALLED_DEFINITIONS} ${KVX_INSTALLED_SYMBOLS} DESTINATION "${KVX_INSTALL_FOLDER}")
# Help/ holds whatever help pages the build has put there, possibly none yet.
file(MAKE_DIRECTORY "${KVX_PROGRAM_DIR}/Help")
install(DIRECTORY "${KVX_PROGRAM_DIR}/Help" DESTINATION "${KVX_INSTALL_FOLDER}")

# Last, once every file is in place: the first-start marker, the link, the
# desktop entry and the icon.
install(CODE "
set(KVX_SET_FIRST_START \"$<TARGET_FILE:kvx_set_first_start>\")
set(KVX_INSTALL_FOLDER \"${KVX_INSTALL_FOLDER}\")
set(KVX_PROGRAM_NAME \"${KVX_PROGRAM_NAME}\")
set(KVX_ICON_SOURCE \"${PROJECT_SOURCE_DIR}/src/resources/pictures/ICON128.svg\")
set(KVX_COMPLETION_SOURCE \"${PROJECT_SOURCE_DIR}/src/cli/kvx.bash-completion\")
include(\"${CMAKE_CURRENT_LIST_DIR}/FinishInstall.cmake\")
")
