# The last step of `cmake --install`, run by the installation script once the
# program folder holds its files (see Install.cmake). Expects KVX_SET_FIRST_START,
# KVX_INSTALL_FOLDER, KVX_PROGRAM_NAME, KVX_ICON_SOURCE and KVX_COMPLETION_SOURCE,
# and honours DESTDIR.

string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
set(staged "$ENV{DESTDIR}${prefix}")
set(folder "${staged}/${KVX_INSTALL_FOLDER}")
# The program as the desktop will find it, without the staging folder.
set(program "${prefix}/${KVX_INSTALL_FOLDER}/${KVX_PROGRAM_NAME}")

# A fresh installation holds every language: the next start lets the user choose.
message(STATUS "Marking the first start: ${folder}/local-machine.sqlite")
execute_process(COMMAND "${KVX_SET_FIRST_START}" "${folder}" RESULT_VARIABLE marker_result)
if(NOT marker_result EQUAL 0)
    message(FATAL_ERROR "The first-start marker could not be set in ${folder}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/local-machine.sqlite")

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

# Exec holds the program's path as one quoted argument: inside the quotes '"',
# '`', '$' and '\' take a backslash, and the file's own escaping then doubles
# every backslash; '%' starts a field code unless doubled.
set(exec "${program}")
string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
string(REPLACE "\"" "\\\\\"" exec "${exec}")
string(REPLACE "`" "\\\\`" exec "${exec}")
string(REPLACE "$" "\\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

set(entry "${data}/applications/kvx-divaderar.desktop")
message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Version=1.5
Name=${KVX_PROGRAM_NAME}
GenericName=Unit Converter
Comment=Convert units, currencies and your own units
Exec=\"${exec}\"
Icon=kvx-divaderar
StartupWMClass=${KVX_PROGRAM_NAME}
StartupNotify=true
Terminal=false
Categories=Utility;Calculator;
Keywords=units;converter;currency;
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

# bash-completion loads a user's completions from <data>/bash-completion/completions.
set(completion "${data}/bash-completion/completions/kvx")
message(STATUS "Installing: ${completion}")
file(MAKE_DIRECTORY "${data}/bash-completion/completions")
file(COPY_FILE "${KVX_COMPLETION_SOURCE}" "${completion}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${completion}")

if(EXISTS "${KVX_ICON_SOURCE}")
    set(icon "${data}/icons/hicolor/scalable/apps/kvx-divaderar.svg")
    message(STATUS "Installing: ${icon}")
    file(MAKE_DIRECTORY "${data}/icons/hicolor/scalable/apps")
    file(COPY_FILE "${KVX_ICON_SOURCE}" "${icon}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${icon}")
else()
    message(STATUS "No program icon yet: ${KVX_ICON_SOURCE} is missing")
endif()
