# The program's name and version, in one place: the main build gives the version
# to project(), and the stand-alone fuzz build reads both from here too.
set(KVX_PROGRAM_NAME "KVX Divaderar")
set(KVX_PROGRAM_VERSION 1.10)
