# The program started as a process of its own, as a user starts it.
kvx_add_test(program_start_tests SOURCES ProgramStartTest.cpp LIBS kvx_settings)
add_dependencies(program_start_tests kvx_program kvx_definitions kvx_symbols
    kvx_language_english)
