# The program's pictures, read and drawn by Qt Svg as the buttons draw them, and
# the same pixels from the pictures rendered by the build and the picture module.

kvx_add_test(pictures_tests SOURCES PicturesTest.cpp LIBS kvx_catalogue kvx_toolkit Qt6::Svg Qt6::Gui)
target_compile_definitions(pictures_tests PRIVATE
    KVX_PICTURES_DIR="${PROJECT_SOURCE_DIR}/src/resources/pictures")
