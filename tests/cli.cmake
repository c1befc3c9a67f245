# The command-line converter, run as a process against a fixture program folder.
kvx_add_test(cli_tests SOURCES CliTest.cpp LIBS kvx_settings Qt6::Core)
target_compile_definitions(cli_tests PRIVATE
    KVX_CLI_FILE="$<TARGET_FILE:kvx>"
    KVX_ENGLISH_MODULE="$<TARGET_FILE:kvx_language_english>")
add_dependencies(cli_tests kvx kvx_language_english)
