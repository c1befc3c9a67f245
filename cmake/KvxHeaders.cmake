# Each library sees the headers of its own folder and of the libraries it links,
# nothing else: kvx_expose_headers() lays out an include folder of its own for
# one source folder, holding links to that folder's headers only, and makes it
# the library's public include folder. An include of a folder that the library
# does not link then fails to compile instead of quietly reaching across layers.
#
#   kvx_expose_headers(<target> <folder under src/>)
function(kvx_expose_headers target folder)
    string(REPLACE "/" "_" tag "${folder}")
    set(root "${CMAKE_BINARY_DIR}/include/${tag}")
    # Two libraries of one folder share its links; they are laid out once per run.
    get_property(laid_out GLOBAL PROPERTY KVX_HEADERS_${tag})
    if(NOT laid_out)
        file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
        file(REMOVE_RECURSE "${root}")
        file(MAKE_DIRECTORY "${root}/${folder}")
        foreach(header IN LISTS headers)
            get_filename_component(name "${header}" NAME)
            file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
        endforeach()
        set_property(GLOBAL PROPERTY KVX_HEADERS_${tag} TRUE)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
