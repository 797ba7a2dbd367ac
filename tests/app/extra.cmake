# The command-line test also runs the real program; the single-instance check starts it twice.
if(TEST app/tst_CommandLine)
    target_compile_definitions(app_tst_CommandLine PRIVATE TAVRIN_BINARY="$<TARGET_FILE:tavrin>")
    add_dependencies(app_tst_CommandLine tavrin)
endif()

add_test(NAME app/single-instance COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/single-instance $<TARGET_FILE:tavrin>)
set_tests_properties(app/single-instance PROPERTIES TIMEOUT 180)

# The accessibility walk opens every screen against the sample backend.
if(TEST app/tst_AccessibilityWalk)
    target_compile_definitions(app_tst_AccessibilityWalk PRIVATE
        TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_AccessibilityWalk tavrin-sample-backend)
    set_tests_properties(app/tst_AccessibilityWalk PROPERTIES TIMEOUT 600)
endif()

# The failure tests stop and start the sample backend under a running window.
if(TEST app/tst_BackendFailures)
    target_compile_definitions(app_tst_BackendFailures PRIVATE
        TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_BackendFailures tavrin-sample-backend)
    set_tests_properties(app/tst_BackendFailures PROPERTIES TIMEOUT 600)
endif()

# The window's manners are checked against the sample backend too.
if(TEST app/tst_WindowManners)
    target_compile_definitions(app_tst_WindowManners PRIVATE
        TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_WindowManners tavrin-sample-backend)
    set_tests_properties(app/tst_WindowManners PROPERTIES TIMEOUT 600)
endif()
