# The last step of `cmake --install`, run by the installation script once the
# program folder holds its files (see Install.cmake). Expects KVX_SET_FIRST_START,
# KVX_INSTALL_FOLDER, KVX_PROGRAM_NAME, KVX_APP_ID, KVX_FIRST_START_MARKER,
# KVX_ICON_SOURCE, KVX_RENDERED_ICONS, KVX_ICON_SIZES, KVX_DESKTOP_SOURCE, KVX_METAINFO,
# KVX_COMPLETION_SOURCE, KVX_SEARCH_SOURCES, KVX_RUBRIC_PICTURES and PROJECT_VERSION,
# and honours DESTDIR (which the package build sets).

string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
set(staged "$ENV{DESTDIR}${prefix}")
set(folder "${staged}/${KVX_INSTALL_FOLDER}")
# The program as the desktop will find it, without the staging folder.
set(program "${prefix}/${KVX_INSTALL_FOLDER}/${KVX_PROGRAM_NAME}")

# A fresh installation holds every language: the next start lets the user choose.
if(KVX_FIRST_START_MARKER)
    message(STATUS "Marking the first start: ${folder}/local-machine.sqlite")
    execute_process(COMMAND "${KVX_SET_FIRST_START}" "${folder}" RESULT_VARIABLE marker_result)
    if(NOT marker_result EQUAL 0)
        message(FATAL_ERROR "The first-start marker could not be set in ${folder}")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/local-machine.sqlite")
endif()

set(link "${staged}/bin/kvx-divaderar")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${staged}/bin")
file(CREATE_LINK "../${KVX_INSTALL_FOLDER}/${KVX_PROGRAM_NAME}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")

# kvx finds the language modules and definitions files beside its own file, so
# bin/ holds a link to it too.
set(cli_link "${staged}/bin/kvx")
message(STATUS "Installing: ${cli_link}")
file(CREATE_LINK "../${KVX_INSTALL_FOLDER}/kvx" "${cli_link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${cli_link}")

# The user's menu reads the user's data folder; another prefix keeps its own.
set(data "${prefix}/share")
if(NOT "$ENV{HOME}" STREQUAL "")
    string(REGEX REPLACE "(.)/+$" "\\1" home "$ENV{HOME}")
    if(prefix STREQUAL "${home}/.local")
        set(data "${home}/.local/share")
        if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
            set(data "$ENV{XDG_DATA_HOME}")
        endif()
    endif()
endif()
set(data "$ENV{DESTDIR}${data}")

# Installations before 1.10 named the entry and the icon after the program's
# file; left in place, the menu would show the program twice.
foreach(old IN ITEMS "applications/kvx-divaderar.desktop"
                     "icons/hicolor/scalable/apps/kvx-divaderar.svg")
    if(EXISTS "${data}/${old}" OR IS_SYMLINK "${data}/${old}")
        message(STATUS "Removing the older installation's ${data}/${old}")
        file(REMOVE "${data}/${old}")
    endif()
endforeach()

# Exec holds the program's path as one quoted argument: inside the quotes '"',
# '`', '$' and '\' take a backslash, and the file's own escaping then doubles
# every backslash; '%' starts a field code unless doubled.
set(exec "${program}")
string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
string(REPLACE "\"" "\\\\\"" exec "${exec}")
string(REPLACE "`" "\\\\`" exec "${exec}")
string(REPLACE "$" "\\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

set(entry "${data}/applications/${KVX_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
file(READ "${KVX_DESKTOP_SOURCE}" entry_text)
set(KVX_EXEC "${exec}")
string(CONFIGURE "${entry_text}" entry_text @ONLY)
file(WRITE "${entry}" "${entry_text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

set(metainfo "${data}/metainfo/${KVX_APP_ID}.metainfo.xml")
message(STATUS "Installing: ${metainfo}")
file(MAKE_DIRECTORY "${data}/metainfo")
file(COPY_FILE "${KVX_METAINFO}" "${metainfo}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${metainfo}")

# bash-completion loads a user's completions from <data>/bash-completion/completions.
set(completion "${data}/bash-completion/completions/kvx")
message(STATUS "Installing: ${completion}")
file(MAKE_DIRECTORY "${data}/bash-completion/completions")
file(COPY_FILE "${KVX_COMPLETION_SOURCE}" "${completion}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${completion}")

set(icon "${data}/icons/hicolor/scalable/apps/${KVX_APP_ID}.svg")
message(STATUS "Installing: ${icon}")
file(MAKE_DIRECTORY "${data}/icons/hicolor/scalable/apps")
file(COPY_FILE "${KVX_ICON_SOURCE}" "${icon}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${icon}")
# The sizes that the build rendered from it (tools/iconrender).
foreach(size IN LISTS KVX_ICON_SIZES)
    set(relative "${size}x${size}/apps/${KVX_APP_ID}.png")
    if(NOT EXISTS "${KVX_RENDERED_ICONS}/${relative}")
        message(FATAL_ERROR "${KVX_RENDERED_ICONS}/${relative} is missing: build the target kvx_icons")
    endif()
    message(STATUS "Installing: ${data}/icons/hicolor/${relative}")
    file(MAKE_DIRECTORY "${data}/icons/hicolor/${size}x${size}/apps")
    file(COPY_FILE "${KVX_RENDERED_ICONS}/${relative}" "${data}/icons/hicolor/${relative}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${data}/icons/hicolor/${relative}")
endforeach()

# The desktop's search: the bus starts the service of the program folder, which
# GNOME Shell's search and KRunner ask.
# The bus reads Exec as a shell would, without expanding anything: quoted, with
# '"', '`', '$' and '\' taking a backslash.
set(search_provider "${prefix}/${KVX_INSTALL_FOLDER}/kvx-search-provider")
string(REPLACE "\\" "\\\\" search_provider "${search_provider}")
string(REPLACE "\"" "\\\"" search_provider "${search_provider}")
string(REPLACE "`" "\\`" search_provider "${search_provider}")
string(REPLACE "$" "\\$" search_provider "${search_provider}")
set(KVX_SEARCH_PROVIDER "\"${search_provider}\"")
foreach(pair IN ITEMS
        "${KVX_APP_ID}.SearchProvider.service.in|dbus-1/services/${KVX_APP_ID}.SearchProvider.service"
        "${KVX_APP_ID}.search-provider.ini|gnome-shell/search-providers/${KVX_APP_ID}.search-provider.ini"
        "${KVX_APP_ID}.krunner.desktop.in|krunner/dbusplugins/${KVX_APP_ID}.desktop")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    message(STATUS "Installing: ${data}/${target}")
    file(READ "${KVX_SEARCH_SOURCES}/${source}" text)
    string(CONFIGURE "${text}" text @ONLY)
    file(WRITE "${data}/${target}" "${text}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${data}/${target}")
endforeach()

# The rubrics' pictures as themed icons, which the search's results name
# ("<id>-len"); a result falls back to the program's icon without them.
foreach(code IN ITEMS CNY LEN ARE VOL MAS SPD TMP PSN TME ANG NRJ PWR RAD FCE RSD CPR VSY LUX
                      MAG TQE DEB CON CUS)
    string(TOLOWER "${code}" lower)
    set(rubric_icon "${data}/icons/hicolor/scalable/apps/${KVX_APP_ID}-${lower}.svg")
    file(COPY_FILE "${KVX_RUBRIC_PICTURES}/${code}.svg" "${rubric_icon}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${rubric_icon}")
endforeach()
