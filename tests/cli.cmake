# The command-line converter, run as a process against a fixture program folder.
kvx_add_test(cli_tests SOURCES CliTest.cpp LIBS kvx_settings Qt6::Core)
target_compile_definitions(cli_tests PRIVATE
    KVX_CLI_FILE="$<TARGET_FILE:kvx>"
    KVX_ENGLISH_MODULE="$<TARGET_FILE:kvx_language_english>")
# The shipped symbols test runs the build's program folder as it is.
add_dependencies(cli_tests kvx kvx_language_english kvx_definitions kvx_symbols)

# How the words of a request split, without a process.
kvx_add_test(request_tests SOURCES RequestTest.cpp LIBS kvx_cli)
