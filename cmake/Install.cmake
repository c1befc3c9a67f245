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
#   <prefix>/share/man/man1/kvx.1.gz, kvx-divaderar.1.gz   their manual pages
#   <data>/bash-completion/completions/kvx   kvx's completion of unit names
#   <data>/applications/<id>.desktop         the menu entry
#   <data>/metainfo/<id>.metainfo.xml        what software centres show
#   <data>/icons/hicolor/scalable/apps/<id>.svg, <n>x<n>/apps/<id>.png   the icon
#   <data>/dbus-1/services/<id>.SearchProvider.service   starts kvx-search-provider,
#                                    of the program folder, at the first search
#   <data>/gnome-shell/search-providers/<id>.search-provider.ini   GNOME Shell's
#                                    search (read from system data folders only)
#   <data>/krunner/dbusplugins/<id>.desktop   KRunner's
#   <data>/icons/hicolor/scalable/apps/<id>-<rubric>.svg   the rubrics' pictures,
#                                    which the search's results show
#
# <id> is KVX_APP_ID (ProgramIdentity.cmake). The prefix is ~/.local unless
# CMAKE_INSTALL_PREFIX (or --prefix) says otherwise. <data> is the user's XDG data
# folder ($XDG_DATA_HOME, default ~/.local/share) when the prefix is ~/.local, and
# <prefix>/share for any other prefix, so that an installation elsewhere (the
# package's /usr among them) never touches the user's menu.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT "$ENV{HOME}" STREQUAL "")
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where the program is installed" FORCE)
endif()
set(KVX_INSTALL_FOLDER "lib/kvx-divaderar" CACHE STRING
    "The program folder, relative to the installation prefix")
# The marker makes the first start remove the other languages' files, which it
# does only in a user's own installation in their home; an installation for every
# user has each user pick a language without it.
set(kvx_marker_default OFF)
string(FIND "${CMAKE_INSTALL_PREFIX}/" "$ENV{HOME}/" kvx_prefix_in_home)
if(NOT "$ENV{HOME}" STREQUAL "" AND kvx_prefix_in_home EQUAL 0)
    set(kvx_marker_default ON)
endif()
option(KVX_FIRST_START_MARKER "Install the first-start marker (a per-user installation)"
    ${kvx_marker_default})

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/setmarker" "${CMAKE_BINARY_DIR}/tools/setmarker")
set(KVX_ICON_SVG "${PROJECT_SOURCE_DIR}/src/resources/pictures/ICON128.svg")
add_subdirectory("${PROJECT_SOURCE_DIR}/tools/iconrender" "${CMAKE_BINARY_DIR}/tools/iconrender")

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

install(TARGETS kvx_program kvx kvx_search_provider RUNTIME DESTINATION "${KVX_INSTALL_FOLDER}")
configure_file("${PROJECT_SOURCE_DIR}/src/cli/kvx.1.in" "${CMAKE_BINARY_DIR}/man/kvx.1" @ONLY)
set(KVX_PROGRAM_FOLDER "${CMAKE_INSTALL_PREFIX}/${KVX_INSTALL_FOLDER}")
configure_file("${PROJECT_SOURCE_DIR}/data/kvx-divaderar.1.in"
    "${CMAKE_BINARY_DIR}/man/kvx-divaderar.1" @ONLY)
# Compressed, as man reads them and Debian's policy wants them; -n keeps the
# build's time out, so the same pages give the same files.
set(kvx_manual_pages "")
foreach(page IN ITEMS kvx.1 kvx-divaderar.1)
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/man/${page}.gz"
        COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/man/${page}" > "${CMAKE_BINARY_DIR}/man/${page}.gz"
        DEPENDS "${CMAKE_BINARY_DIR}/man/${page}"
        VERBATIM)
    list(APPEND kvx_manual_pages "${CMAKE_BINARY_DIR}/man/${page}.gz")
endforeach()
add_custom_target(kvx_manual_pages ALL DEPENDS ${kvx_manual_pages})
install(FILES ${kvx_manual_pages} DESTINATION share/man/man1)
configure_file("${PROJECT_SOURCE_DIR}/data/${KVX_APP_ID}.metainfo.xml.in"
    "${CMAKE_BINARY_DIR}/data/${KVX_APP_ID}.metainfo.xml" @ONLY)
install(TARGETS ${KVX_LANGUAGE_MODULES} LIBRARY DESTINATION "${KVX_INSTALL_FOLDER}")
install(TARGETS kvx_download_module kvx_netinfo_module kvx_picture_module
    LIBRARY DESTINATION "${KVX_INSTALL_FOLDER}/modules")
install(FILES ${KVX_INSTALLED_DEFINITIONS} ${KVX_INSTALLED_SYMBOLS} DESTINATION "${KVX_INSTALL_FOLDER}")
# Help/ holds whatever help pages the build has put there, possibly none yet.
file(MAKE_DIRECTORY "${KVX_PROGRAM_DIR}/Help")
install(DIRECTORY "${KVX_PROGRAM_DIR}/Help" DESTINATION "${KVX_INSTALL_FOLDER}")

# Last, once every file is in place: the first-start marker, the links, the
# desktop entry, the metainfo and the icons.
install(CODE "
set(KVX_SET_FIRST_START \"$<TARGET_FILE:kvx_set_first_start>\")
set(KVX_INSTALL_FOLDER \"${KVX_INSTALL_FOLDER}\")
set(KVX_PROGRAM_NAME \"${KVX_PROGRAM_NAME}\")
set(KVX_APP_ID \"${KVX_APP_ID}\")
set(KVX_FIRST_START_MARKER ${KVX_FIRST_START_MARKER})
set(KVX_ICON_SOURCE \"${KVX_ICON_SVG}\")
set(KVX_RENDERED_ICONS \"${KVX_RENDERED_ICONS_DIR}\")
set(KVX_ICON_SIZES \"${KVX_ICON_SIZES}\")
set(KVX_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/data/${KVX_APP_ID}.desktop.in\")
set(KVX_METAINFO \"${CMAKE_BINARY_DIR}/data/${KVX_APP_ID}.metainfo.xml\")
set(KVX_COMPLETION_SOURCE \"${PROJECT_SOURCE_DIR}/src/cli/kvx.bash-completion\")
set(KVX_SEARCH_SOURCES \"${PROJECT_SOURCE_DIR}/data\")
set(KVX_RUBRIC_PICTURES \"${PROJECT_SOURCE_DIR}/src/resources/pictures\")
set(PROJECT_VERSION \"${PROJECT_VERSION}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/FinishInstall.cmake\")
")
