# The program's name and version, in one place: the main build gives the version
# to project(), and the stand-alone fuzz build reads both from here too.
set(KVX_PROGRAM_NAME "KVX Divaderar")
set(KVX_PROGRAM_VERSION 1.10)
# The name by which software centres and desktops know the program: the desktop
# entry's file, the icon, the metainfo and the Wayland application id.
set(KVX_APP_ID "org.tervaluna.KvxDivaderar")
# The project's home page, which the metainfo names and whose screenshots/ folder
# serves data/screenshots/.
set(KVX_HOMEPAGE "https://tervaluna.org/kvx-divaderar")
