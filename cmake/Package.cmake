# The Debian package, made by `cpack -G DEB` in a build configured for it
# (README, "The Debian package"): the program folder in /usr/lib/kvx-divaderar,
# the links in /usr/bin and the shared files in /usr/share, as Install.cmake lays
# them out for the prefix /usr.

# The package's documentation: its copyright and its changelog, compressed as
# Debian's policy wants them.
set(KVX_DOC_FOLDER "share/doc/kvx-divaderar")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/data/changelog.gz"
    COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/data/changelog" > "${CMAKE_BINARY_DIR}/data/changelog.gz"
    DEPENDS "${PROJECT_SOURCE_DIR}/data/changelog"
    VERBATIM)
add_custom_target(kvx_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/data/changelog.gz")
install(FILES "${PROJECT_SOURCE_DIR}/data/copyright" "${CMAKE_BINARY_DIR}/data/changelog.gz"
    DESTINATION "${KVX_DOC_FOLDER}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "kvx-divaderar")
set(CPACK_PACKAGE_VENDOR "Tervaluna")
set(CPACK_PACKAGE_CONTACT "Tervaluna <packages@tervaluna.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KVX_HOMEPAGE}/")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit converter for units, currencies and your own units")
set(CPACK_PACKAGE_DESCRIPTION "\
KVX Divaderar converts between the units of dozens of rubrics, from length,
mass and volume to energy, pressure and data sizes: a value or a formula typed
beside one unit shows at once in every other unit of the rubric. Currency
rates are updated from the net, by hand or automatically, and units of your
own can be defined from the existing ones.
.
The package holds the window program kvx-divaderar, in English, French,
German, Spanish, Italian, Dutch and Portuguese, the command-line converter
kvx, which uses the same catalogue and settings, and a search service that
answers conversions typed into GNOME Shell's search and KRunner.")
# Install.cmake's last step writes the desktop entry with the program's path:
# staged through DESTDIR, the prefix stays /usr and the entry names the
# installed program, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends from the libraries that the program, kvx and the modules link
# (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The search service copies a result on Wayland through wl-copy; without it, it
# takes XWayland's clipboard.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wl-clipboard")
# ICU and expat are loaded with dlopen by the texts and the rates update that
# need them (platform/Text.cpp, currencies/RatesUpdate.cpp), which
# dpkg-shlibdeps cannot see.
string(REGEX MATCH "^[0-9]+" kvx_icu_major "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libicu${kvx_icu_major}, libexpat1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
