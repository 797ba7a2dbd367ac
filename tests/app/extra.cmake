# The command-line test also runs the real program.
if(TEST app/tst_CommandLine)
    target_compile_definitions(app_tst_CommandLine PRIVATE TAVRIN_BINARY="$<TARGET_FILE:tavrin>")
    add_dependencies(app_tst_CommandLine tavrin)
endif()
